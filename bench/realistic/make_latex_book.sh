#!/usr/bin/env bash
# Typesets a realistic book of about PAGES pages with pdflatex, for speed benchmarks:
# a table of contents, chapters and sections of justified, hyphenated prose, footnotes
# and inline formulas, from a fixed seed (latex_book.py tells more).
#
#   bench/realistic/make_latex_book.sh PAGES OUT.pdf [TRUTH.txt]
#
# With TRUTH.txt, also writes the book's known text. Missing TeX Live packages are
# installed first with apt-get. 300 pages take some ten seconds.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [[ $# -lt 2 || $# -gt 3 ]]; then
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
fi
source "$here/install_packages.sh"
install_missing texlive-latex-base texlive-latex-recommended texlive-fonts-recommended \
    lmodern python3
exec python3 "$here/latex_book.py" "$@"

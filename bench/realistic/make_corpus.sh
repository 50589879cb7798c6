#!/usr/bin/env bash
# Writes a corpus of realistic documents with known text, for measuring how well page text
# is read back (see compare.sh):
#
#   bench/realistic/make_corpus.sh OUTDIR [NAME...]
#
# For every document, OUTDIR gets NAME.pdf and NAME.txt, its known text; OUTDIR/src keeps
# the sources and typesetting logs, and OUTDIR/corpus.list, written last, names the
# documents. With NAMEs, only those documents are written; a NAME may also be a
# producer's prefix (tex, lo, xetex, chrome, weasy, groff, pango) for all of its
# documents. Missing Debian packages (TeX Live, LibreOffice, Chromium, fonts...) of the
# producers asked for are installed first with apt-get.
#
# The documents (forty-three, a page to three each; the pdfTeX and LibreOffice ones take
# some fifteen seconds on two cores, the others about a third as long again):
# - by pdfTeX (latex_documents.py, names tex_*): justified English prose with hyphenation;
#   a narrow text block; paragraphs of several hundred words; a book and a KOMA-Script
#   book with tables of contents (dot leaders, hyperref, titles long enough that the
#   leaders come close to them or that they wrap); an article's table of contents; two
#   columns; tables; footnotes; fancyhdr running heads; itemize and enumerate lists;
#   small capitals and letter-spacing; super- and subscripts and inline formulas; German
#   in the T1 and in the OT1 font encoding; French with fi, fl, ffi ligatures; rotated
#   boxes between paragraphs.
# - by LibreOffice from flat ODT (office_documents.py, names lo_*): justified prose in
#   English, German and French; two columns; a table; footnotes; running head and foot;
#   bulleted and numbered lists; Hebrew, justified Arabic, Chinese and Japanese
#   paragraphs; text frames rotated by 90 degrees; small capitals and letter-spacing.
# - by XeLaTeX with OpenType fonts (xetex_documents.py, names xetex_*): justified prose
#   in Linux Libertine; Arabic paragraphs in Amiri (babel) between English ones.
# - by headless Chromium from HTML (html_documents.py, names chrome_*): justified prose;
#   a running head and "Page N of M" in @page margin boxes; a bordered table with wrapped
#   cells; right-to-left Arabic paragraphs.
# - by WeasyPrint from the same HTML (html_documents.py, names weasy_*): prose; a table.
# - by groff's ms macros through Ghostscript (groff_documents.py, names groff_*):
#   justified, hyphenated prose under numbered headings.
# - by Pango and cairo with pango-view (pango_documents.py, names pango_*): English
#   prose; Arabic and Hebrew paragraphs with numbers, parentheses and commas between
#   English ones.
#
# All text comes from the word lists in text_source.py with a fixed seed per document, so
# the same command writes the same documents.
#
# The known text is what a reader reads, in reading order: one paragraph, heading, list
# item, table row or footnote per line. Headings keep their printed numbers; list items
# their labels ("•", "–", "1.", "(a)"); footnote marks are glued to the word before them
# and each footnote follows the body text of its page as "N text"; super- and subscripts
# are glued to their base ("x2", "H2O"); a table of contents is "Contents" and one line
# per entry with number, title and page number; a table row is its cells joined by
# spaces; Hebrew and Arabic are in logical order; LibreOffice's small capitals are
# capitals (as its PDF draws them). Page numbers and running heads and feet are not part
# of it.
set -euo pipefail

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; }
case "${1:-}" in
    '') usage >&2; exit 2 ;;
    -h | --help) usage; exit 0 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)

# The Debian packages of each producer.
declare -A producer_packages=(
    [tex]="texlive-latex-base texlive-latex-recommended texlive-fonts-recommended
           texlive-lang-german texlive-lang-french lmodern"
    [dvips]="texlive-latex-base texlive-fonts-recommended ghostscript"
    [lo]="libreoffice-writer-nogui fonts-dejavu-core fonts-droid-fallback"
    [impress]="libreoffice-impress-nogui fonts-liberation"
    [calc]="libreoffice-calc-nogui fonts-liberation"
    [draw]="libreoffice-draw-nogui fonts-dejavu-core"
    [xetex]="texlive-xetex texlive-latex-recommended fonts-linuxlibertine fonts-hosny-amiri
             fonts-noto-core"
    [context]="context"
    [chrome]="chromium fonts-dejavu-core fonts-hosny-amiri"
    [weasy]="weasyprint fonts-dejavu-core"
    [wkhtml]="wkhtmltopdf fonts-dejavu-core"
    [calibre]="calibre fonts-liberation"
    [fop]="fop"
    [abiword]="abiword fonts-liberation"
    [gnumeric]="gnumeric"
    [groff]="groff ghostscript"
    [pango]="pango1.0-tools fonts-dejavu-core fonts-hosny-amiri"
    [inkscape]="inkscape fonts-dejavu-core fonts-noto-core"
    [scribus]="scribus fonts-dejavu-core"
    [fpdf]="php-cli php-fpdf"
    [mpl]="python3-matplotlib"
    [gnuplot]="gnuplot-nox"
    [ocrmypdf]="ocrmypdf tesseract-ocr-eng imagemagick poppler-utils texlive-latex-base
                texlive-fonts-recommended lmodern"
    [tesseract]="tesseract-ocr tesseract-ocr-eng imagemagick poppler-utils texlive-latex-base
                 texlive-fonts-recommended lmodern"
    [a2ps]="a2ps ghostscript"
    [texttopdf]="cups-filters"
    [mutool]="mupdf-tools fonts-urw-base35"
    [pdfkit]="nodejs"
    [pdfmake]="nodejs"
    [jspdf]="nodejs"
    [pdflib]="nodejs"
)
# The producers asked for: the prefix of each NAME, or all of them.
producers=("${!producer_packages[@]}")
if [[ $# -gt 1 ]]; then
    producers=()
    for name in "${@:2}"; do producers+=("${name%%_*}"); done
fi
packages=(python3)
for producer in "${producers[@]}"; do
    [[ -v "producer_packages[$producer]" ]] || { echo "no producer $producer" >&2; exit 2; }
    read -r -a more <<<"${producer_packages[$producer]//$'\n'/ }"
    packages+=("${more[@]}")
done

source "$here/install_packages.sh"
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)
install_missing "${packages[@]}"
# The JavaScript producers' libraries come from the npm registry (js_documents.py), with
# the npm of the system's Node.js, or Debian's where Node.js comes without one.
if [[ " ${packages[*]} " == *" nodejs "* ]] && ! command -v npm >/dev/null; then
    install_missing npm
fi
exec python3 "$here/corpus.py" "$@"

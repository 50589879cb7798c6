#!/usr/bin/env bash
# Writes a corpus of realistic documents with known text, for measuring how well page text
# is read back (see compare.sh):
#
#   bench/realistic/make_corpus.sh OUTDIR [NAME...]
#
# For every document, OUTDIR gets NAME.pdf and NAME.txt, its known text; OUTDIR/src keeps
# the sources and typesetting logs, and OUTDIR/corpus.list, written last, names the
# documents. With NAMEs, only those documents are written; a NAME may also be a
# producer's prefix (tex, dvips, lo, impress, calc, draw, xetex, context, chrome, weasy,
# wkhtml, calibre, fop, abiword, gnumeric, groff, pango, inkscape, scribus, fpdf, mpl,
# gnuplot, ocrmypdf, tesseract, a2ps, texttopdf, mutool, pdfkit, pdfmake, jspdf, pdflib)
# for all of its documents. Missing Debian packages (TeX Live, LibreOffice, Chromium,
# fonts...) of the producers asked for are installed first with apt-get; the JavaScript
# producers' libraries come from the npm registry, once, into a cache folder
# (js_documents.py).
#
# The documents (seventy-eight, a page to three each). The whole corpus takes some twelve
# seconds on fifteen cores once the packages are in (about forty seconds of processor
# time; OCRmyPDF ten seconds and Tesseract six of it, LibreOffice two, each of the others
# a second or two, ConTeXt's and calibre's first runs on a machine longer while they
# build their caches):
# - by pdfTeX (latex_documents.py, names tex_*): justified English prose with hyphenation;
#   a narrow text block; paragraphs of several hundred words; a book and a KOMA-Script
#   book with tables of contents (dot leaders, hyperref, titles long enough that the
#   leaders come close to them or that they wrap); an article's table of contents; two
#   columns; tables; footnotes; fancyhdr running heads; itemize and enumerate lists;
#   small capitals and letter-spacing; super- and subscripts and inline formulas; German
#   in the T1 and in the OT1 font encoding; French with fi, fl, ffi ligatures; rotated
#   boxes between paragraphs.
# - by latex, dvips and ps2pdf (latex_documents.py, name dvips_article): an article in
#   Computer Modern with a title block, sections and a bulleted list.
# - by LibreOffice from flat ODT (office_documents.py, names lo_*): justified prose in
#   English, German and French; two columns; a table; footnotes; running head and foot;
#   bulleted and numbered lists; Hebrew, justified Arabic, Chinese and Japanese
#   paragraphs; text frames rotated by 90 degrees; small capitals and letter-spacing.
# - by LibreOffice's other applications from flat ODF (office_apps_documents.py): a slide
#   deck by Impress (impress_deck), a sheet by Calc with wrapped cells and a totals row
#   (calc_sheet), a diagram of boxes and arrows by Draw (draw_diagram).
# - by XeLaTeX with OpenType fonts (xetex_documents.py, names xetex_*): justified prose
#   in Linux Libertine; Arabic paragraphs in Amiri (babel) between English ones; Arabic
#   in Noto Naskh Arabic through polyglossia with lam-alef ligatures (الأطفال, الآباء,
#   الأشجار, ثلاث).
# - by ConTeXt MkIV (context_documents.py, names context_*): numbered sections with
#   lists; a framed table and footnotes.
# - by headless Chromium from HTML (html_documents.py, names chrome_*): justified prose;
#   a running head and "Page N of M" in @page margin boxes; a bordered table with wrapped
#   cells; right-to-left Arabic paragraphs; lists and two CSS columns.
# - by WeasyPrint from the same HTML (html_documents.py, names weasy_*): prose; a table.
# - by wkhtmltopdf from the same HTML (html_documents.py, names wkhtml_*): prose (its
#   fonts map the space's glyph to a tab); a table.
# - by calibre's ebook-convert from HTML (html_documents.py, calibre_book): a short book
#   of chapters with a list.
# - by Apache FOP from XSL-FO (fo_documents.py, names fop_*): a report with lists, a
#   table and a running head; footnotes.
# - by AbiWord from its own format (abiword_documents.py, names abiword_*): prose; a
#   table with wrapped cells.
# - by Gnumeric's ssconvert (gnumeric_documents.py, gnumeric_sheet): a sheet with wrapped
#   cells and a totals row.
# - by groff's ms macros through Ghostscript (groff_documents.py, names groff_*):
#   justified, hyphenated prose under numbered headings; a boxed table by tbl.
# - by Pango and cairo with pango-view (pango_documents.py, names pango_*): English
#   prose; Arabic and Hebrew paragraphs with numbers, parentheses and commas between
#   English ones.
# - by Inkscape from SVG (svg_documents.py, names inkscape_*): a poster with a title on
#   an arc, a letter-spaced heading and paragraphs of positioned lines; English labels
#   beside Hebrew and Arabic values.
# - by Scribus without its window (scribus_documents.py, names scribus_*): a newsletter
#   with a frame of two columns; a flyer whose frames are drawn bottom first.
# - by FPDF in PHP (fpdf_documents.py, fpdf_statement): running head and foot, justified
#   paragraphs, a bordered table.
# - charts (chart_documents.py): a line and a bar chart by matplotlib (mpl_*), a line
#   chart by gnuplot's pdfcairo terminal (gnuplot_line_chart).
# - scanned pages of known text with a recognised text layer (scan_documents.py): by
#   OCRmyPDF (ocrmypdf_page) and by Tesseract's PDF output (tesseract_page).
# - plain text (text_documents.py): a program's listing by a2ps through ps2pdf
#   (a2ps_listing), a letter by CUPS's texttopdf (texttopdf_letter).
# - content streams written by hand for `mutool create` (mutool_documents.py, names
#   mutool_*): two columns drawn line by line across; a paragraph drawn last line first.
# - by JavaScript libraries with Node.js (js_documents.py): pdfkit (pdfkit_report),
#   pdfmake with a running head drawn after the body, a numbered list and compound words
#   in justified lines (pdfmake_report), jsPDF (jspdf_letter), a form filled in by
#   pdf-lib whose values are only in the fields' appearance streams (pdflib_form).
#
# All text comes from the word lists in text_source.py with a fixed seed per document, so
# the same command writes the same documents.
#
# The known text is what a reader reads, in reading order: one paragraph, heading, list
# item, table row or footnote per line. Headings keep their printed numbers; list items
# their labels ("•", "–", "1.", "(a)"); footnote marks are glued to the word before them
# and each footnote follows the body text of its page as "N text"; super- and subscripts
# are glued to their base ("x2", "H2O"); a table of contents is "Contents" and one line
# per entry with number, title and page number; a table row (also a spreadsheet's) is
# its cells joined by spaces; Hebrew and Arabic are in logical order; LibreOffice's small
# capitals are capitals (as its PDF draws them); a label drawn as a shape (a browser's
# list disc, pdfkit's bullet) is not text. Page numbers and running heads and feet are
# not part of it. A chart's known text is its title, the legend's entries, the vertical
# axis's label and then its tick labels from the lowest, the horizontal axis's tick
# labels from the left and then its label (chart_documents.py); a form's is each field's
# label followed by its value (js_documents.py); each module's header tells the rest.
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

"""HTML documents of the corpus, printed to PDF by headless Chromium (names chrome_*), by
WeasyPrint (names weasy_*), by wkhtmltopdf (names wkhtml_*) or by calibre's ebook-convert
(names calibre_*), each with its known text.

An HtmlWriter keeps the page body and its known text side by side, as the LaTeX and
office writers do: every heading, paragraph and table row (its cells joined by spaces) is
a line of the known text, in reading order. What the page's @page rules print in the
margins (a running head, "Page N of M") is not part of it. Arabic is in logical order.
A numbered list's items keep their labels ("1."); a bulleted list's have none, as the
browsers (Chromium, and calibre's) draw the discs as shapes, not as text. CSS columns
are read column after column.

wkhtmltopdf (Qt WebKit) draws offscreen, without a display; its fonts map the space's
glyph to a tab in their ToUnicode tables, which a reader has to read as a space. calibre
(Qt WebEngine) runs offscreen too, its browser's sandbox left off as it is under root;
it sets the book in its default fonts (Liberation Serif) and breaks the page before
every chapter (h1).
"""

import os
import random
import shutil
import subprocess
import tempfile
from html import escape

from text_source import TextSource, script_paragraph, write_sections

# Body text justified in DejaVu Serif on A4; Arabic in Amiri, justified from the right.
_STYLE = """
@page { size: A4; margin: 2.2cm 2cm; }
body { font-family: "DejaVu Serif"; font-size: 11pt; line-height: 1.35; }
p { text-align: justify; margin: 0 0 0.5em 0; }
h1 { font-family: "DejaVu Sans"; font-size: 17pt; margin: 0.8em 0 0.4em 0; }
h2 { font-family: "DejaVu Sans"; font-size: 13pt; margin: 0.6em 0 0.3em 0; }
p.arabic { font-family: "Amiri"; font-size: 14pt; }
table { border-collapse: collapse; margin: 0.6em 0; }
th, td { border: 0.5pt solid black; padding: 0.1cm 0.2cm; vertical-align: top; }
th { text-align: left; }
td.number { text-align: right; }
"""

# A running head and a foot with the page number and count, in the page's margin boxes.
_RUNNING = """
@page {
  @top-left { content: "Proceedings of the Northern Harbour Society";
              font: italic 9pt "DejaVu Serif"; }
  @bottom-center { content: "Page " counter(page) " of " counter(pages);
                   font: 9pt "DejaVu Serif"; }
}
"""


class HtmlWriter:
    """Collects an HTML body and its known text together."""

    def __init__(self, language="en", style=""):
        self.language = language
        self.style = _STYLE + style
        self.body = []
        self.truth = []

    def heading(self, text, level=1):
        self.body.append("<h%d>%s</h%d>" % (level, escape(text), level))
        self.truth.append(text)

    def paragraph(self, text, attributes=""):
        self.body.append("<p%s>%s</p>" % (attributes, escape(text)))
        self.truth.append(text)

    def items(self, items, numbered=False):
        """A bulleted or numbered list."""
        tag = "ol" if numbered else "ul"
        self.body.append("<%s>%s</%s>" % (tag, "".join("<li>%s</li>" % escape(i) for i in items),
                                          tag))
        for number, item in enumerate(items, 1):
            self.truth.append("%d. %s" % (number, item) if numbered else item)

    def table(self, header, rows):
        """A bordered table: a header row, then the rows; the second column right-aligned."""
        html = ["<table>", "<tr>" + "".join("<th>%s</th>" % escape(h) for h in header)
                + "</tr>"]
        self.truth.append(" ".join(header))
        for row in rows:
            cells = ["<td%s>%s</td>" % (' class="number"' if i == 1 else "", escape(c))
                     for i, c in enumerate(row)]
            html.append("<tr>" + "".join(cells) + "</tr>")
            self.truth.append(" ".join(row))
        html.append("</table>")
        self.body.append("\n".join(html))

    def html(self):
        return ('<!DOCTYPE html>\n<html lang="%s">\n<head>\n<meta charset="utf-8">\n'
                "<title>Corpus document</title>\n<style>%s</style>\n</head>\n<body>\n%s\n"
                "</body>\n</html>\n" % (self.language, self.style, "\n".join(self.body)))


class HtmlDocument:
    """A finished document: name, HTML, known text, and the program that prints it."""

    def __init__(self, name, writer, printer):
        self.name = name
        self.source = writer.html()
        self.truth = writer.truth
        self.printer = printer

    def write_pdf(self, work):
        """Prints the page to work/NAME.pdf and returns its path."""
        os.makedirs(work, exist_ok=True)
        page = os.path.join(work, self.name + ".html")
        pdf = os.path.join(work, self.name + ".pdf")
        with open(page, "w", encoding="utf-8") as f:
            f.write(self.source)
        self.printer(page, pdf)
        if not os.path.exists(pdf):
            raise RuntimeError("no PDF printed for %s" % self.name)
        return pdf


def print_with_chromium(page, pdf):
    # A profile of its own, so that a running Chromium or the user's settings play no part.
    profile = tempfile.mkdtemp(prefix="corpus-chromium-profile-")
    try:
        _run(["chromium", "--headless", "--no-sandbox", "--disable-gpu",
              "--user-data-dir=" + profile, "--no-pdf-header-footer",
              "--print-to-pdf=" + pdf, page], "chromium")
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def print_with_weasyprint(page, pdf):
    _run(["weasyprint", page, pdf], "weasyprint")


def print_with_wkhtmltopdf(page, pdf):
    _run(["wkhtmltopdf", "--quiet", "--page-size", "A4", "--margin-top", "22mm",
          "--margin-bottom", "22mm", "--margin-left", "20mm", "--margin-right", "20mm",
          page, pdf], "wkhtmltopdf", _QT_OFFSCREEN)


def print_with_calibre(page, pdf):
    _run(["ebook-convert", page, pdf, "--paper-size", "a4", "--pdf-page-margin-left", "60",
          "--pdf-page-margin-right", "60", "--pdf-page-margin-top", "60",
          "--pdf-page-margin-bottom", "60"], "ebook-convert",
         dict(_QT_OFFSCREEN, QTWEBENGINE_DISABLE_SANDBOX="1",
              QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox"))


# Qt programs draw offscreen, without a display.
_QT_OFFSCREEN = dict(os.environ, QT_QPA_PLATFORM="offscreen")
_QT_OFFSCREEN.pop("DISPLAY", None)


def _run(command, program, env=None):
    result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, env=env)
    if result.returncode != 0:
        raise RuntimeError("%s failed:\n%s"
                           % (program, result.stdout.decode("utf-8", "replace")[-3000:]))


def _table(w, text, rows=8):
    """A table of names, numbers and a column of sentences that wrap in their cells."""
    header = [text.title(1, 1), text.title(1, 1), "Remarks"]
    w.table(header, [[text.title(1, 2), str(text.random.randint(1, 9999)),
                      text.sentence(6, 18)] for _ in range(rows)])


# --- The documents -------------------------------------------------------------------


def _prose(name, seed, printer):
    """Justified prose under headings."""
    text = TextSource(seed)
    w = HtmlWriter()
    write_sections(w, text, sections=3, paragraphs=3)
    return HtmlDocument(name, w, printer)


def _table_between_paragraphs(name, seed, printer):
    text = TextSource(seed)
    w = HtmlWriter()
    w.heading(text.title())
    w.paragraph(text.paragraph())
    _table(w, text)
    w.paragraph(text.paragraph())
    return HtmlDocument(name, w, printer)


def chrome_prose():
    return _prose("chrome_prose", 301, print_with_chromium)


def chrome_running_heads():
    """A running head and "Page N of M" in the page margins, on three pages."""
    text = TextSource(302)
    w = HtmlWriter(style=_RUNNING)
    write_sections(w, text, sections=4, paragraphs=3)
    return HtmlDocument("chrome_running_heads", w, print_with_chromium)


def chrome_table():
    return _table_between_paragraphs("chrome_table", 303, print_with_chromium)


def chrome_arabic():
    """Arabic paragraphs, right to left and justified, between English ones."""
    text = TextSource(304)
    rng = random.Random(304)
    w = HtmlWriter()
    w.heading(text.title())
    w.paragraph(text.paragraph(2, 3))
    for _ in range(3):
        w.paragraph(script_paragraph(rng, "ar", rng.randint(3, 6)),
                    ' class="arabic" dir="rtl" lang="ar"')
    w.paragraph(text.paragraph(2, 3))
    return HtmlDocument("chrome_arabic", w, print_with_chromium)


def weasy_prose():
    return _prose("weasy_prose", 305, print_with_weasyprint)


def weasy_table():
    return _table_between_paragraphs("weasy_table", 306, print_with_weasyprint)


def chrome_lists_columns():
    """A bulleted and a numbered list, then prose in two CSS columns."""
    text = TextSource(307)
    w = HtmlWriter(style="div.columns { column-count: 2; column-gap: 1cm; }")
    w.heading(text.title())
    w.paragraph(text.paragraph(2, 4))
    w.items([text.sentence(5, 20) for _ in range(5)])
    w.paragraph(text.paragraph(2, 3))
    w.items([text.sentence(5, 20) for _ in range(5)], numbered=True)
    w.heading(text.title(), level=2)
    w.body.append('<div class="columns">')
    for _ in range(4):
        w.paragraph(text.paragraph(3, 5))
    w.body.append("</div>")
    return HtmlDocument("chrome_lists_columns", w, print_with_chromium)


def wkhtml_prose():
    """Justified prose under headings: every word and space of it read back."""
    return _prose("wkhtml_prose", 308, print_with_wkhtmltopdf)


def wkhtml_table():
    return _table_between_paragraphs("wkhtml_table", 309, print_with_wkhtmltopdf)


def calibre_book():
    """A short book: a title, three chapters of paragraphs, one with a list."""
    text = TextSource(310)
    w = HtmlWriter(style="h1.title { font-size: 24pt; text-align: center; }")
    w.body.append('<h1 class="title">%s</h1>' % escape("The Harbour at Northfield"))
    w.truth.append("The Harbour at Northfield")
    for chapter in range(1, 4):
        w.heading("Chapter %d. %s" % (chapter, text.title(2, 4)))
        for _ in range(3):
            w.paragraph(text.paragraph(3, 5))
        if chapter == 2:
            w.items([text.sentence(5, 14) for _ in range(4)])
            w.paragraph(text.paragraph(2, 3))
    return HtmlDocument("calibre_book", w, print_with_calibre)


ALL = [chrome_prose, chrome_running_heads, chrome_table, chrome_arabic, chrome_lists_columns,
       weasy_prose, weasy_table, wkhtml_prose, wkhtml_table, calibre_book]

"""AbiWord documents (names abiword_*): AbiWord's own format (.abw) printed with
`abiword --to=pdf`, each with its known text.

The documents use AbiWord's built-in styles (Heading 1 and 2, Normal in its default
Times New Roman, which fontconfig serves as Liberation Serif), justified paragraphs and
a table of AbiWord's own (cells attached to rows and columns). The known text is one
heading, paragraph or table row (cells joined by spaces) per line, in reading order.
"""

from xml.sax.saxutils import escape

import printed
from text_source import TextSource

_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE abiword PUBLIC "-//ABISOURCE//DTD AWML 1.0 Strict//EN" "http://www.abisource.com/awml.dtd">
<abiword template="false" xmlns="http://www.abisource.com/awml.dtd" xmlns:awml="http://www.abisource.com/awml.dtd" fileformat="1.1" version="3.0.5" xml:space="preserve" props="dom-dir:ltr; lang:en-GB">
<metadata>
<m key="abiword.generator">AbiWord</m>
<m key="dc.format">application/x-abiword</m>
</metadata>
<pagesize pagetype="A4" orientation="portrait" width="210.000000" height="297.000000" units="mm" page-scale="1.000000"/>
<section props="page-margin-left:2.2cm; page-margin-right:2.2cm; page-margin-top:2cm; page-margin-bottom:2cm">
"""

_TAIL = """</section>
</abiword>
"""


class AbiWriter:
    def __init__(self):
        self.body = []
        self.truth = []

    def heading(self, text, level=1):
        self.body.append('<p style="Heading %d">%s</p>' % (level, escape(text)))
        self.truth.append(text)

    def paragraph(self, text):
        self.body.append('<p style="Normal" props="text-align:justify; margin-bottom:6pt">%s</p>'
                         % escape(text))
        self.truth.append(text)

    def table(self, rows):
        xml = ["<table>"]
        for r, row in enumerate(rows):
            for c, cell in enumerate(row):
                xml.append('<cell props="bot-attach:%d; left-attach:%d; right-attach:%d; '
                           'top-attach:%d">\n<p style="Normal">%s</p>\n</cell>'
                           % (r + 1, c, c + 1, r, escape(cell)))
            self.truth.append(" ".join(row))
        xml.append("</table>")
        self.body.append("\n".join(xml))

    def source(self):
        return _HEAD + "\n".join(self.body) + "\n" + _TAIL


def _make(work, name):
    printed.run(["abiword", "--to=pdf", name + ".abw"], work, program="abiword")


def _document(name, writer):
    return printed.Document(name, writer.truth, {name + ".abw": writer.source()}, _make)


def prose():
    """Headings and justified paragraphs over two pages."""
    text = TextSource(1801)
    w = AbiWriter()
    for _ in range(3):
        w.heading(text.title(2, 5))
        for _ in range(3):
            w.paragraph(text.paragraph())
        w.heading(text.title(2, 4), level=2)
        w.paragraph(text.paragraph(3, 5))
    return _document("abiword_prose", w)


def table():
    """A table with a column of sentences that wrap in their cells, between paragraphs."""
    text = TextSource(1802)
    w = AbiWriter()
    w.heading(text.title(2, 5))
    w.paragraph(text.paragraph())
    w.table([[text.title(1, 1), "Count", "Remarks"]]
            + [[text.title(1, 2), str(text.random.randint(1, 9999)), text.sentence(5, 16)]
               for _ in range(7)])
    w.paragraph(text.paragraph())
    return _document("abiword_table", w)


ALL = [prose, table]

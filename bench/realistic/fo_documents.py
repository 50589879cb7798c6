"""XSL-FO documents typeset by Apache FOP (names fop_*), each with its known text.

FOP sets them in its default fonts, the PDF's standard Times and Helvetica (not
embedded), justified and without hyphenation (Debian's FOP comes without hyphenation
patterns). The headings carry the numbers written into them; list labels ("•", "1.")
are part of the items; a footnote's mark is glued to the word before it and the note
("1 Text") follows the body text of its page (each page of the footnotes document starts
with a page break, so that the page of every note is known). The running head and the
page number drawn in the page's regions are not part of the known text.
"""

from xml.sax.saxutils import escape

import printed
from text_source import TextSource

_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<fo:root xmlns:fo="http://www.w3.org/1999/XSL/Format" font-family="serif" font-size="11pt">
 <fo:layout-master-set>
  <fo:simple-page-master master-name="A4" page-width="21cm" page-height="29.7cm"
      margin-top="1.5cm" margin-bottom="1.5cm" margin-left="2.2cm" margin-right="2.2cm">
   <fo:region-body margin-top="1.2cm" margin-bottom="1.2cm"/>
   <fo:region-before extent="1cm"/>
   <fo:region-after extent="1cm"/>
  </fo:simple-page-master>
 </fo:layout-master-set>
 <fo:page-sequence master-reference="A4">
  <fo:static-content flow-name="xsl-region-before">
   <fo:block font-size="9pt" font-style="italic" border-bottom="0.5pt solid black">%s</fo:block>
  </fo:static-content>
  <fo:static-content flow-name="xsl-region-after">
   <fo:block font-size="9pt" text-align="center">Page <fo:page-number/></fo:block>
  </fo:static-content>
  <fo:flow flow-name="xsl-region-body">
"""

_TAIL = """  </fo:flow>
 </fo:page-sequence>
</fo:root>
"""


class FoWriter:
    """Collects the blocks of an XSL-FO flow and the known text together."""

    def __init__(self, running_head):
        self.running_head = running_head
        self.blocks = []
        self.truth = []
        self.numbers = [0, 0]

    def heading(self, text, level=1, page_break=False):
        self.numbers[level - 1] += 1
        self.numbers[level:] = [0] * (2 - level)
        numbered = "%s %s" % (".".join(str(n) for n in self.numbers[:level]), text)
        self.blocks.append(
            '<fo:block font-family="sans-serif" font-weight="bold" font-size="%s" '
            'space-before="10pt" space-after="5pt" keep-with-next="always"%s>%s</fo:block>'
            % ("15pt" if level == 1 else "12pt",
               ' break-before="page"' if page_break else "", escape(numbered)))
        self.truth.append(numbered)

    def paragraph(self, text, markup=None):
        self.blocks.append('<fo:block text-align="justify" space-after="6pt">%s</fo:block>'
                           % (markup if markup is not None else escape(text)))
        self.truth.append(text)

    def items(self, items, numbered=False):
        xml = ['<fo:list-block provisional-distance-between-starts="0.7cm" space-after="6pt">']
        for number, item in enumerate(items, 1):
            label = "%d." % number if numbered else "\u2022"
            xml.append('<fo:list-item space-after="2pt"><fo:list-item-label end-indent="label-end()">'
                       "<fo:block>%s</fo:block></fo:list-item-label>"
                       '<fo:list-item-body start-indent="body-start()"><fo:block>%s</fo:block>'
                       "</fo:list-item-body></fo:list-item>" % (label, escape(item)))
            self.truth.append("%s %s" % (label, item))
        xml.append("</fo:list-block>")
        self.blocks.append("\n".join(xml))

    def table(self, header, rows):
        """A bordered table: a bold header row, the second column right-aligned."""

        def row(cells, bold=False):
            return "<fo:table-row>%s</fo:table-row>" % "".join(
                '<fo:table-cell border="0.5pt solid black" padding="2pt">'
                '<fo:block%s%s>%s</fo:block></fo:table-cell>'
                % (' font-weight="bold"' if bold else "",
                   ' text-align="end"' if i == 1 and not bold else "", escape(c))
                for i, c in enumerate(cells))

        self.blocks.append(
            '<fo:table table-layout="fixed" width="100%%" space-after="8pt">'
            '<fo:table-column column-width="30%%"/><fo:table-column column-width="15%%"/>'
            '<fo:table-column column-width="55%%"/>'
            "<fo:table-header>%s</fo:table-header><fo:table-body>%s</fo:table-body></fo:table>"
            % (row(header, bold=True), "".join(row(r) for r in rows)))
        self.truth.append(" ".join(header))
        self.truth += [" ".join(r) for r in rows]

    def source(self):
        return _HEAD % escape(self.running_head) + "\n".join(self.blocks) + "\n" + _TAIL


def _make(work, name):
    printed.run(["fop", "-q", "-fo", name + ".fo", "-pdf", name + ".pdf"], work, program="fop")


def _document(name, writer):
    return printed.Document(name, writer.truth, {name + ".fo": writer.source()}, _make)


def report():
    """Numbered headings, justified paragraphs, a bulleted and a numbered list and a
    table, under a running head, over two pages."""
    text = TextSource(1501)
    w = FoWriter("Report of the Harbour Works Committee")
    for section in range(3):
        w.heading(text.title(2, 5))
        w.paragraph(text.paragraph())
        w.heading(text.title(2, 4), level=2)
        w.paragraph(text.paragraph(3, 5))
        if section == 0:
            w.items([text.sentence(5, 16) for _ in range(4)])
        if section == 1:
            w.table([text.title(1, 1), "Count", "Remarks"],
                     [[text.title(1, 2), str(text.random.randint(1, 9999)), text.sentence(5, 14)]
                      for _ in range(6)])
        if section == 2:
            w.items([text.sentence(5, 16) for _ in range(4)], numbered=True)
    return _document("fop_report", w)


def footnotes():
    """Paragraphs with footnotes on three pages."""
    text = TextSource(1502)
    w = FoWriter("Notes on the Northern Harbour")
    mark = 0
    for page in range(3):
        w.heading(text.title(2, 5), page_break=page > 0)
        notes = []
        for _ in range(2):
            plain, markup = [], []
            for k in range(text.random.randint(4, 6)):
                sentence = text.sentence()
                plain.append(sentence)
                markup.append(escape(sentence))
                if k in (1, 3):
                    mark += 1
                    note = text.sentence(6, 18)
                    notes.append("%d %s" % (mark, note))
                    plain[-1] += str(mark)
                    markup[-1] += (
                        '<fo:footnote><fo:inline baseline-shift="super" font-size="7pt">%d'
                        "</fo:inline><fo:footnote-body><fo:block font-size=\"9pt\">"
                        '<fo:inline baseline-shift="super" font-size="6pt">%d</fo:inline> %s'
                        "</fo:block></fo:footnote-body></fo:footnote>"
                        % (mark, mark, escape(note)))
            w.paragraph(" ".join(plain), " ".join(markup))
        w.truth += notes
    return _document("fop_footnotes", w)


ALL = [report, footnotes]

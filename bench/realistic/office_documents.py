"""LibreOffice documents of the corpus, written as flat ODT (.fodt) with their known text.

An OfficeWriter keeps the document body and its known text side by side, as the LaTeX
writer does: headings, paragraphs, list items (with their printed label, "•" or "1."),
table rows and footnotes ("1 Footnote text", after the body text of its page: documents
with footnotes start every page with a page break) are lines of the known text, in
reading order. Running heads and feet, and page numbers, are not part of it. Hebrew and
Arabic are in logical order, the order in which they are typed.
"""

import random
from xml.sax.saxutils import escape

from text_source import TextSource, script_paragraph, write_sections

_NAMESPACES = " ".join('xmlns:%s="%s"' % pair for pair in (
    ("office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"),
    ("style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"),
    ("text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"),
    ("table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"),
    ("draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"),
    ("fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"),
    ("svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"),
    ("xlink", "http://www.w3.org/1999/xlink"),
))

_FONTS = """<office:font-face-decls>
 <style:font-face style:name="DejaVu Serif" svg:font-family="'DejaVu Serif'" style:font-family-generic="roman"/>
 <style:font-face style:name="DejaVu Sans" svg:font-family="'DejaVu Sans'" style:font-family-generic="swiss"/>
 <style:font-face style:name="Droid Sans Fallback" svg:font-family="'Droid Sans Fallback'" style:font-family-generic="system"/>
</office:font-face-decls>
"""

# Shared styles: body text justified in DejaVu Serif; Chinese and Japanese in Droid Sans
# Fallback, Hebrew and Arabic in DejaVu Sans (LibreOffice picks the font by script).
_STYLES = """<office:styles>
 <style:default-style style:family="paragraph">
  <style:paragraph-properties fo:hyphenation-ladder-count="no-limit"/>
  <style:text-properties style:font-name="DejaVu Serif" fo:font-size="11pt" fo:language="{language}" fo:country="{country}"
   style:font-name-asian="Droid Sans Fallback" style:font-size-asian="11pt" style:language-asian="zh" style:country-asian="CN"
   style:font-name-complex="DejaVu Sans" style:font-size-complex="11pt" style:language-complex="ar" style:country-complex="SA"/>
 </style:default-style>
 <style:style style:name="Standard" style:family="paragraph" style:class="text"/>
 <style:style style:name="Text_20_body" style:display-name="Text body" style:family="paragraph" style:parent-style-name="Standard" style:class="text">
  <style:paragraph-properties fo:margin-top="0cm" fo:margin-bottom="0.25cm" fo:line-height="115%" fo:text-align="justify"/>
 </style:style>
 <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:parent-style-name="Standard" style:next-style-name="Text_20_body" style:default-outline-level="1" style:class="text">
  <style:paragraph-properties fo:margin-top="0.6cm" fo:margin-bottom="0.3cm" fo:keep-with-next="always"/>
  <style:text-properties style:font-name="DejaVu Sans" fo:font-size="17pt" fo:font-weight="bold"/>
 </style:style>
 <style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph" style:parent-style-name="Standard" style:next-style-name="Text_20_body" style:default-outline-level="2" style:class="text">
  <style:paragraph-properties fo:margin-top="0.4cm" fo:margin-bottom="0.2cm" fo:keep-with-next="always"/>
  <style:text-properties style:font-name="DejaVu Sans" fo:font-size="13pt" fo:font-weight="bold"/>
 </style:style>
 <style:style style:name="Footnote" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
  <style:paragraph-properties fo:margin-left="0.6cm" fo:text-indent="-0.6cm"/>
  <style:text-properties fo:font-size="9pt"/>
 </style:style>
 <style:style style:name="Header" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
  <style:text-properties fo:font-size="9pt" fo:font-style="italic"/>
 </style:style>
 <style:style style:name="Footer" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
  <style:paragraph-properties fo:text-align="center"/>
  <style:text-properties fo:font-size="9pt"/>
 </style:style>
 <style:style style:name="Table_20_Contents" style:display-name="Table Contents" style:family="paragraph" style:parent-style-name="Standard" style:class="extra"/>
 <style:style style:name="Footnote_20_Symbol" style:display-name="Footnote Symbol" style:family="text"/>
 <style:style style:name="Footnote_20_anchor" style:display-name="Footnote anchor" style:family="text">
  <style:text-properties style:text-position="super 58%"/>
 </style:style>
 <text:notes-configuration text:note-class="footnote" text:citation-style-name="Footnote_20_Symbol" text:citation-body-style-name="Footnote_20_anchor" style:num-format="1" text:start-value="0" text:footnotes-position="page" text:start-numbering-at="document"/>
 <text:list-style style:name="Bullets">
  <text:list-level-style-bullet text:level="1" text:bullet-char="•">
   <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
    <style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.2cm" fo:text-indent="-0.6cm" fo:margin-left="1.2cm"/>
   </style:list-level-properties>
   <style:text-properties style:font-name="DejaVu Sans"/>
  </text:list-level-style-bullet>
 </text:list-style>
 <text:list-style style:name="Numbers">
  <text:list-level-style-number text:level="1" style:num-suffix="." style:num-format="1">
   <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
    <style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.2cm" fo:text-indent="-0.6cm" fo:margin-left="1.2cm"/>
   </style:list-level-properties>
  </text:list-level-style-number>
 </text:list-style>
</office:styles>
"""

_AUTOMATIC_STYLES = """<office:automatic-styles>
 <style:style style:name="Break" style:family="paragraph" style:parent-style-name="Text_20_body">
  <style:paragraph-properties fo:break-before="page"/>
 </style:style>
 <style:style style:name="BreakHeading" style:family="paragraph" style:parent-style-name="Heading_20_1">
  <style:paragraph-properties fo:break-before="page"/>
 </style:style>
 <style:style style:name="Hebrew" style:family="paragraph" style:parent-style-name="Text_20_body">
  <style:paragraph-properties style:writing-mode="rl-tb" fo:text-align="start"/>
  <style:text-properties style:language-complex="he" style:country-complex="IL"/>
 </style:style>
 <style:style style:name="Arabic" style:family="paragraph" style:parent-style-name="Text_20_body">
  <style:paragraph-properties style:writing-mode="rl-tb" fo:text-align="justify"/>
  <style:text-properties style:language-complex="ar" style:country-complex="SA"/>
 </style:style>
 <style:style style:name="Chinese" style:family="paragraph" style:parent-style-name="Text_20_body">
  <style:text-properties style:language-asian="zh" style:country-asian="CN"/>
 </style:style>
 <style:style style:name="Japanese" style:family="paragraph" style:parent-style-name="Text_20_body">
  <style:text-properties style:language-asian="ja" style:country-asian="JP"/>
 </style:style>
 <style:style style:name="SmallCaps" style:family="text">
  <style:text-properties fo:font-variant="small-caps"/>
 </style:style>
 <style:style style:name="Spaced" style:family="text">
  <style:text-properties fo:letter-spacing="0.035cm"/>
 </style:style>
 <style:style style:name="Cell" style:family="table-cell">
  <style:table-cell-properties fo:padding="0.1cm" fo:border="0.5pt solid #000000"/>
 </style:style>
 <style:style style:name="Bold" style:family="text">
  <style:text-properties fo:font-weight="bold"/>
 </style:style>
 <style:style style:name="RotatedFrame" style:family="graphic">
  <style:graphic-properties style:wrap="none" draw:fill="none" draw:stroke="none" fo:padding="0cm" style:vertical-pos="top" style:vertical-rel="baseline" style:horizontal-pos="center" style:horizontal-rel="paragraph"/>
 </style:style>
 <style:page-layout style:name="Page">
  <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2.2cm" fo:margin-right="2.2cm" style:print-orientation="portrait">{columns}
   <style:footnote-sep style:width="0.018cm" style:distance-before-sep="0.1cm" style:distance-after-sep="0.1cm" style:line-style="solid" style:adjustment="left" style:rel-width="25%" style:color="#000000"/>
  </style:page-layout-properties>
  <style:header-style><style:header-footer-properties fo:min-height="0cm" fo:margin-bottom="0.4cm"/></style:header-style>
  <style:footer-style><style:header-footer-properties fo:min-height="0cm" fo:margin-top="0.4cm"/></style:footer-style>
 </style:page-layout>
</office:automatic-styles>
"""


class OfficeWriter:
    """Collects a flat ODT body and its known text together."""

    def __init__(self, language="en", country="US", columns=1, header=None, footer=None):
        self.language, self.country = language, country
        self.columns = columns
        self.header, self.footer = header, footer
        self.body = []
        self.truth = []

    def line(self, text):
        self.truth.append(text)

    def heading(self, text, level=1, page_break=False):
        style = "BreakHeading" if page_break else "Heading_20_%d" % level
        self.body.append('<text:h text:style-name="%s" text:outline-level="%d">%s</text:h>'
                         % (style, level, escape(text)))
        self.line(text)

    def paragraph(self, text, markup=None, style="Text_20_body"):
        """A paragraph; markup is its inner XML when it holds more than plain text."""
        self.body.append('<text:p text:style-name="%s">%s</text:p>'
                         % (style, markup if markup is not None else escape(text)))
        self.line(text)

    def raw(self, xml):
        self.body.append(xml)

    def fodt(self):
        columns = ""
        if self.columns > 1:
            columns = ('\n   <style:columns fo:column-count="%d" fo:column-gap="0.8cm"/>'
                       % self.columns)
        master = '<style:master-page style:name="Standard" style:page-layout-name="Page">'
        if self.header:
            master += '<style:header><text:p text:style-name="Header">%s</text:p></style:header>' \
                % self.header
        if self.footer:
            master += '<style:footer><text:p text:style-name="Footer">%s</text:p></style:footer>' \
                % self.footer
        master += "</style:master-page>"
        return (
            '<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document %s office:version="1.3" '
            'office:mimetype="application/vnd.oasis.opendocument.text">\n' % _NAMESPACES
            + _FONTS
            + _STYLES.replace("{language}", self.language).replace("{country}", self.country)
            + _AUTOMATIC_STYLES.replace("{columns}", columns)
            + "<office:master-styles>%s</office:master-styles>\n" % master
            + "<office:body><office:text>\n" + "\n".join(self.body)
            + "\n</office:text></office:body></office:document>\n")


class OfficeDocument:
    def __init__(self, name, writer):
        self.name = name
        self.source = writer.fodt()
        self.truth = writer.truth


# --- The documents -------------------------------------------------------------------


def prose_english():
    text = TextSource(201)
    w = OfficeWriter()
    write_sections(w, text, sections=3, paragraphs=3)
    return OfficeDocument("lo_prose_en", w)


def prose_german():
    text = TextSource(202, "de")
    w = OfficeWriter("de", "DE")
    write_sections(w, text, sections=3, paragraphs=3)
    return OfficeDocument("lo_prose_de", w)


def prose_french():
    text = TextSource(203, "fr")
    w = OfficeWriter("fr", "FR")
    write_sections(w, text, sections=3, paragraphs=3)
    return OfficeDocument("lo_prose_fr", w)


def two_columns():
    text = TextSource(204)
    w = OfficeWriter(columns=2)
    write_sections(w, text, sections=4, paragraphs=3)
    return OfficeDocument("lo_two_columns", w)


def table():
    """A bordered table: a bold header row, numbers, and a column of wrapped sentences."""
    text = TextSource(205)
    w = OfficeWriter()
    w.heading(text.title())
    w.paragraph(text.paragraph())
    header = [text.title(1, 1), text.title(1, 1), "Remarks"]
    rows = [[text.title(1, 2), str(text.random.randint(1, 9999)), text.sentence(6, 18)]
            for _ in range(8)]

    def cell(content):
        return ('<table:table-cell table:style-name="Cell" office:value-type="string">'
                '<text:p text:style-name="Table_20_Contents">%s</text:p></table:table-cell>'
                % content)

    xml = ['<table:table table:name="Table1">',
           '<table:table-column table:number-columns-repeated="3"/>',
           "<table:table-row>"
           + "".join(cell('<text:span text:style-name="Bold">%s</text:span>' % escape(h))
                     for h in header) + "</table:table-row>"]
    w.line(" ".join(header))
    for row in rows:
        xml.append("<table:table-row>" + "".join(cell(escape(c)) for c in row)
                   + "</table:table-row>")
        w.line(" ".join(row))
    xml.append("</table:table>")
    w.raw("\n".join(xml))
    w.paragraph(text.paragraph())
    return OfficeDocument("lo_table", w)


def footnotes():
    """Footnotes; each page starts with a page break so that each note's page is known."""
    text = TextSource(206)
    w = OfficeWriter()
    mark = 0
    for page in range(3):
        w.heading(text.title(), page_break=page > 0)
        notes = []
        for _ in range(2):
            plain, markup = [], []
            for k in range(text.random.randint(4, 6)):
                s = text.sentence()
                plain.append(s)
                markup.append(escape(s))
                if k in (1, 3):
                    mark += 1
                    note = text.sentence(6, 20)
                    notes.append("%d %s" % (mark, note))
                    plain[-1] += str(mark)
                    markup[-1] += (
                        '<text:note text:id="ftn%d" text:note-class="footnote">'
                        "<text:note-citation>%d</text:note-citation><text:note-body>"
                        '<text:p text:style-name="Footnote">%s</text:p>'
                        "</text:note-body></text:note>" % (mark, mark, escape(note)))
            w.paragraph(" ".join(plain), " ".join(markup))
        for n in notes:
            w.line(n)
    return OfficeDocument("lo_footnotes", w)


def headers_footers():
    """A running head and a foot with the page number (not part of the known text)."""
    text = TextSource(207)
    w = OfficeWriter(header="Quarterly Survey of the Northern Valleys",
                     footer='Page <text:page-number text:select-page="current"/>')
    write_sections(w, text, sections=4, paragraphs=3)
    return OfficeDocument("lo_headers_footers", w)


def lists():
    """A bulleted and a numbered list between paragraphs."""
    text = TextSource(208)
    w = OfficeWriter()
    w.heading(text.title())
    w.paragraph(text.paragraph(2, 3))
    for style in ("Bullets", "Numbers"):
        items = ['<text:list text:style-name="%s">' % style]
        for i in range(1, 7):
            item = " ".join(text.sentence() for _ in range(text.random.randint(1, 3)))
            items.append('<text:list-item><text:p text:style-name="Standard">%s</text:p>'
                         "</text:list-item>" % escape(item))
            w.line(("•" if style == "Bullets" else "%d." % i) + " " + item)
        items.append("</text:list>")
        w.raw("\n".join(items))
        w.paragraph(text.paragraph(2, 3))
    return OfficeDocument("lo_lists", w)


def _script(name, seed, language, style, count=3):
    """English paragraphs around paragraphs in another script."""
    text = TextSource(seed)
    rng = random.Random(seed)
    w = OfficeWriter()
    w.heading(text.title())
    w.paragraph(text.paragraph(2, 3))
    for _ in range(count):
        w.paragraph(script_paragraph(rng, language, rng.randint(3, 6)), style=style)
    w.paragraph(text.paragraph(2, 3))
    return OfficeDocument(name, w)


def hebrew():
    return _script("lo_hebrew", 209, "he", "Hebrew")


def arabic():
    return _script("lo_arabic", 210, "ar", "Arabic")


def chinese():
    return _script("lo_chinese", 211, "zh", "Chinese")


def japanese():
    return _script("lo_japanese", 212, "ja", "Japanese")


def rotated_frame():
    """Text frames turned by 90 degrees, each in a paragraph of its own between two
    paragraphs of prose."""
    text = TextSource(213)
    w = OfficeWriter()
    for number in range(3):
        w.heading(text.title())
        w.paragraph(text.paragraph(2, 3))
        label = text.title(2, 4)
        w.raw('<text:p text:style-name="Standard"><draw:frame draw:style-name="RotatedFrame" '
              'draw:name="Frame%d" text:anchor-type="as-char" svg:width="6cm" svg:height="0.8cm" '
              'draw:transform="rotate (1.5707963267949) translate (0cm 6cm)">'
              '<draw:text-box><text:p text:style-name="Standard">%s</text:p></draw:text-box>'
              "</draw:frame></text:p>" % (number, escape(label)))
        w.line(label)
        w.paragraph(text.paragraph(2, 3))
    return OfficeDocument("lo_rotated_frame", w)


def small_caps():
    """Small capitals and letter-spacing (1 pt, Writer's "expanded by 1 pt") inside prose.

    LibreOffice draws small capitals with capital letters, and the PDF holds capitals:
    in the known text, the words in small capitals are in capitals.
    """
    text = TextSource(214)
    w = OfficeWriter()
    for _ in range(3):
        w.heading(text.title())
        for _ in range(3):
            plain, markup = [], []
            for k in range(text.random.randint(4, 6)):
                words = text.sentence().split()
                cut = text.random.randint(1, len(words) - 3)
                span = " ".join(words[cut:cut + 2])
                before, after = " ".join(words[:cut]), " ".join(words[cut + 2:])
                style = "SmallCaps" if k % 2 else "Spaced"
                shown = span.upper() if style == "SmallCaps" else span
                plain.append(" ".join((before, shown, after)))
                markup.append('%s <text:span text:style-name="%s">%s</text:span> %s'
                              % (escape(before), style, escape(span), escape(after)))
            w.paragraph(" ".join(plain), " ".join(markup))
    return OfficeDocument("lo_small_caps", w)


ALL = [
    prose_english, prose_german, prose_french, two_columns, table, footnotes,
    headers_footers, lists, hebrew, arabic, chinese, japanese, rotated_frame, small_caps,
]

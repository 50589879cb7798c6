"""Documents of LibreOffice's other applications, written as flat ODF with their known
text and converted to PDF by the same headless LibreOffice as the text documents
(corpus.build_office): a slide deck by Impress (names impress_*), a sheet by Calc
(calc_*) and a drawing by Draw (draw_*).

What the known text holds beyond the general rules:
- a slide deck: every slide's title, then its bullet points with their label ("•");
- a sheet: one line per row, its cells joined by spaces, a wrapped cell's text whole,
  numbers as Calc shows them; the sheet name and "Page 1" that Calc prints above and
  below by default are a running head and foot;
- a drawing: its title, then the text of every shape, rows of shapes top to bottom,
  each row left to right, then the caption below them.
"""

from xml.sax.saxutils import escape

from text_source import TextSource

_NAMESPACES = " ".join('xmlns:%s="%s"' % pair for pair in (
    ("office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"),
    ("style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"),
    ("text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"),
    ("table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"),
    ("draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"),
    ("fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"),
    ("svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"),
    ("presentation", "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"),
    ("number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"),
    ("of", "urn:oasis:names:tc:opendocument:xmlns:of:1.2"),
    ("xlink", "http://www.w3.org/1999/xlink"),
))

_FONTS = """<office:font-face-decls>
 <style:font-face style:name="DejaVu Sans" svg:font-family="'DejaVu Sans'" style:font-family-generic="swiss"/>
 <style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'" style:font-family-generic="swiss"/>
</office:font-face-decls>
"""


class AppDocument:
    """A flat ODF document (source, its extension) and its known text."""

    def __init__(self, name, extension, mimetype, styles, body, truth):
        self.name = name
        self.extension = extension
        self.truth = truth
        self.source = (
            '<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document %s office:version="1.3" office:mimetype="%s">\n'
            % (_NAMESPACES, mimetype) + _FONTS + styles + "<office:body>\n" + body
            + "\n</office:body></office:document>\n")


# --- Impress -------------------------------------------------------------------------

_SLIDE_STYLES = """<office:automatic-styles>
 <style:page-layout style:name="Slide">
  <style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="28cm" fo:page-height="15.75cm" style:print-orientation="landscape"/>
 </style:page-layout>
 <style:style style:name="Box" style:family="graphic">
  <style:graphic-properties draw:stroke="none" draw:fill="none" draw:textarea-vertical-align="top" draw:auto-grow-height="false" fo:padding="0.2cm"/>
 </style:style>
 <style:style style:name="TitleText" style:family="paragraph">
  <style:text-properties style:font-name="Liberation Sans" fo:font-size="32pt" fo:font-weight="bold"/>
 </style:style>
 <style:style style:name="SubtitleText" style:family="paragraph">
  <style:text-properties style:font-name="Liberation Sans" fo:font-size="20pt" fo:color="#444444"/>
 </style:style>
 <style:style style:name="PointText" style:family="paragraph">
  <style:paragraph-properties fo:margin-top="0.25cm" fo:margin-bottom="0.1cm"/>
  <style:text-properties style:font-name="Liberation Sans" fo:font-size="20pt"/>
 </style:style>
 <text:list-style style:name="Points">
  <text:list-level-style-bullet text:level="1" text:bullet-char="•">
   <style:list-level-properties text:space-before="0cm" text:min-label-width="0.8cm"/>
   <style:text-properties style:font-name="Liberation Sans"/>
  </text:list-level-style-bullet>
 </text:list-style>
</office:automatic-styles>
<office:master-styles>
 <style:master-page style:name="Plain" style:page-layout-name="Slide"/>
</office:master-styles>
"""


def _frame(x, y, width, height, inner):
    return ('<draw:frame draw:style-name="Box" svg:x="%gcm" svg:y="%gcm" svg:width="%gcm" '
            'svg:height="%gcm"><draw:text-box>%s</draw:text-box></draw:frame>'
            % (x, y, width, height, inner))


def impress_deck():
    """Five slides: a title slide, then slides of a title and four or five points (one of
    them two lines long)."""
    text = TextSource(1401)
    pages, truth = [], []
    title, subtitle = text.title(3, 5), "Harbour Council, spring meeting"
    pages.append(_frame(2, 4.5, 24, 3, '<text:p text:style-name="TitleText">%s</text:p>'
                        % escape(title))
                 + _frame(2, 8, 24, 2, '<text:p text:style-name="SubtitleText">%s</text:p>'
                          % escape(subtitle)))
    truth += [title, subtitle]
    for slide in range(4):
        heading = text.title(2, 5)
        points = [text.sentence(4, 9) for _ in range(text.random.randint(4, 5))]
        points[1] = text.sentence(14, 18)
        items = "".join('<text:list-item><text:p text:style-name="PointText">%s</text:p>'
                        "</text:list-item>" % escape(p) for p in points)
        pages.append(_frame(1.5, 0.8, 25, 2.4, '<text:p text:style-name="TitleText">%s</text:p>'
                            % escape(heading))
                     + _frame(1.5, 3.4, 25, 11.5, '<text:list text:style-name="Points">%s'
                              "</text:list>" % items))
        truth.append(heading)
        truth += ["• " + p for p in points]
    body = "<office:presentation>\n" + "\n".join(
        '<draw:page draw:name="Slide%d" draw:master-page-name="Plain">%s</draw:page>'
        % (i + 1, page) for i, page in enumerate(pages)) + "\n</office:presentation>"
    return AppDocument("impress_deck", "fodp",
                       "application/vnd.oasis.opendocument.presentation",
                       _SLIDE_STYLES, body, truth)


# --- Calc ----------------------------------------------------------------------------

_SHEET_STYLES = """<office:automatic-styles>
 <number:number-style style:name="Money"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/></number:number-style>
 <style:style style:name="Narrow" style:family="table-column"><style:table-column-properties style:column-width="2.6cm"/></style:style>
 <style:style style:name="Wide" style:family="table-column"><style:table-column-properties style:column-width="6.4cm"/></style:style>
 <style:style style:name="Sheet" style:family="table" style:master-page-name="Default"><style:table-properties table:display="true"/></style:style>
 <style:style style:name="Head" style:family="table-cell"><style:table-cell-properties fo:border-bottom="0.5pt solid #000000" style:vertical-align="top"/><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="Text" style:family="table-cell"><style:table-cell-properties style:vertical-align="top"/></style:style>
 <style:style style:name="Wrapped" style:family="table-cell"><style:table-cell-properties fo:wrap-option="wrap" style:vertical-align="top"/></style:style>
 <style:style style:name="Amount" style:family="table-cell" style:data-style-name="Money"><style:table-cell-properties style:vertical-align="top"/></style:style>
 <style:style style:name="Total" style:family="table-cell"><style:table-cell-properties fo:border-top="0.5pt solid #000000"/><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="TotalAmount" style:family="table-cell" style:data-style-name="Money"><style:table-cell-properties fo:border-top="0.5pt solid #000000"/><style:text-properties fo:font-weight="bold"/></style:style>
</office:automatic-styles>
"""


def _cell(style, content, value=None, formula=None):
    attributes = ' table:style-name="%s"' % style
    if formula:
        attributes += ' table:formula="%s"' % formula
    if value is not None:
        attributes += ' office:value-type="float" office:value="%s"' % value
    else:
        attributes += ' office:value-type="string"'
    return "<table:table-cell%s><text:p>%s</text:p></table:table-cell>" % (
        attributes, escape(content))


def _short_word(text):
    """A word that fits a narrow column."""
    while True:
        word = text.word()
        if 4 <= len(word) <= 10:
            return word


def calc_sheet():
    """A sheet of cargo: a header row, rows with a wrapped column of remarks and amounts
    of money, and a totals row of sums."""
    text = TextSource(1402)
    rng = text.random
    header = ["Vessel", "Cargo", "Tonnes", "Dues", "Remarks"]
    rows_xml = ["<table:table-row>" + "".join(_cell("Head", h) for h in header)
                + "</table:table-row>"]
    truth = [" ".join(header)]
    tonnes_total, cents_total = 0, 0
    count = 14
    for _ in range(count):
        tonnes = rng.randint(12, 940)
        cents = rng.randint(1000, 900000) // 10 * 10 + rng.randint(1, 9)
        tonnes_total += tonnes
        cents_total += cents
        dues = "%d.%02d" % divmod(cents, 100)
        row = [_short_word(text).capitalize(), _short_word(text).capitalize(), str(tonnes), dues,
               text.sentence(5, 16)]
        rows_xml.append("<table:table-row>" + _cell("Text", row[0]) + _cell("Text", row[1])
                        + _cell("Text", row[2], value=tonnes) + _cell("Amount", dues, value=dues)
                        + _cell("Wrapped", row[4]) + "</table:table-row>")
        truth.append(" ".join(row))
    total_dues = "%d.%02d" % divmod(cents_total, 100)
    rows_xml.append(
        "<table:table-row>" + _cell("Total", "Total") + _cell("Total", "")
        + _cell("Total", str(tonnes_total), value=tonnes_total,
                formula="of:=SUM([.C2:.C%d])" % (count + 1))
        + _cell("TotalAmount", total_dues, value=total_dues,
                formula="of:=SUM([.D2:.D%d])" % (count + 1))
        + _cell("Total", "") + "</table:table-row>")
    truth.append("Total %d %s" % (tonnes_total, total_dues))
    body = ('<office:spreadsheet>\n<table:table table:name="Cargo" table:style-name="Sheet">'
            '<table:table-column table:style-name="Narrow" table:number-columns-repeated="4"/>'
            '<table:table-column table:style-name="Wide"/>\n'
            + "\n".join(rows_xml) + "\n</table:table>\n</office:spreadsheet>")
    return AppDocument("calc_sheet", "fods", "application/vnd.oasis.opendocument.spreadsheet",
                       _SHEET_STYLES, body, truth)


# --- Draw ----------------------------------------------------------------------------

_DRAWING_STYLES = """<office:automatic-styles>
 <style:page-layout style:name="Sheet">
  <style:page-layout-properties fo:margin-top="1cm" fo:margin-bottom="1cm" fo:margin-left="1cm" fo:margin-right="1cm" fo:page-width="21cm" fo:page-height="29.7cm" style:print-orientation="portrait"/>
 </style:page-layout>
 <style:style style:name="Shape" style:family="graphic">
  <style:graphic-properties draw:stroke="solid" svg:stroke-color="#1f4e79" svg:stroke-width="0.05cm" draw:fill="solid" draw:fill-color="#dde8f3" draw:textarea-horizontal-align="center" draw:textarea-vertical-align="middle" fo:padding="0.2cm" draw:auto-grow-height="false"/>
 </style:style>
 <style:style style:name="Free" style:family="graphic">
  <style:graphic-properties draw:stroke="none" draw:fill="none" draw:textarea-vertical-align="top" draw:auto-grow-height="false"/>
 </style:style>
 <style:style style:name="Arrow" style:family="graphic">
  <style:graphic-properties draw:stroke="solid" svg:stroke-color="#1f4e79" svg:stroke-width="0.04cm" draw:marker-end="Arrow" draw:marker-end-width="0.3cm"/>
 </style:style>
 <style:style style:name="ShapeText" style:family="paragraph">
  <style:paragraph-properties fo:text-align="center"/>
  <style:text-properties style:font-name="DejaVu Sans" fo:font-size="12pt"/>
 </style:style>
 <style:style style:name="DrawTitle" style:family="paragraph">
  <style:text-properties style:font-name="DejaVu Sans" fo:font-size="20pt" fo:font-weight="bold"/>
 </style:style>
 <style:style style:name="Caption" style:family="paragraph">
  <style:text-properties style:font-name="DejaVu Sans" fo:font-size="11pt" fo:font-style="italic"/>
 </style:style>
</office:automatic-styles>
<office:styles>
 <draw:marker draw:name="Arrow" svg:viewBox="0 0 20 30" svg:d="M10 0l-10 30h20z"/>
</office:styles>
<office:master-styles>
 <style:master-page style:name="Plain" style:page-layout-name="Sheet"/>
</office:master-styles>
"""


def draw_diagram():
    """A flow diagram: a title, three rows of two boxes joined by arrows, a caption."""
    text = TextSource(1403)
    title = text.title(3, 5)
    shapes = [_frame(2, 1.5, 17, 1.6, '<text:p text:style-name="DrawTitle">%s</text:p>'
                     % escape(title)).replace('"Box"', '"Free"')]
    truth = [title]
    for row in range(3):
        y = 4 + row * 5
        for column in range(2):
            x = 2 + column * 9.5
            label = text.sentence(3, 7)
            shapes.append('<draw:rect draw:style-name="Shape" svg:x="%gcm" svg:y="%gcm" '
                          'svg:width="7.5cm" svg:height="3cm"><text:p text:style-name="ShapeText">'
                          "%s</text:p></draw:rect>" % (x, y, escape(label)))
            truth.append(label)
        shapes.append('<draw:line draw:style-name="Arrow" svg:x1="9.5cm" svg:y1="%gcm" '
                      'svg:x2="11.5cm" svg:y2="%gcm"/>' % (y + 1.5, y + 1.5))
        if row < 2:
            shapes.append('<draw:line draw:style-name="Arrow" svg:x1="15.25cm" svg:y1="%gcm" '
                          'svg:x2="5.75cm" svg:y2="%gcm"/>' % (y + 3, y + 5))
    caption = text.sentence(10, 16)
    shapes.append(_frame(2, 19.5, 17, 3, '<text:p text:style-name="Caption">%s</text:p>'
                         % escape(caption)).replace('"Box"', '"Free"'))
    truth.append(caption)
    body = ('<office:drawing>\n<draw:page draw:name="Page1" draw:master-page-name="Plain">\n'
            + "\n".join(shapes) + "\n</draw:page>\n</office:drawing>")
    return AppDocument("draw_diagram", "fodg", "application/vnd.oasis.opendocument.graphics",
                       _DRAWING_STYLES, body, truth)


ALL = [impress_deck, calc_sheet, draw_diagram]

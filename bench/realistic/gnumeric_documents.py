"""A Gnumeric workbook printed to PDF by ssconvert (names gnumeric_*), with its known
text.

The workbook is written in Gnumeric's own XML: a sheet with a bold header row, columns of
names, counts and money (two decimals), a column of remarks whose text wraps in its
cells, and a totals row of sums that Gnumeric computes. The known text is one line per
row, its cells joined by spaces, numbers as shown; the sheet name at the top and
"Page 1" at the foot that Gnumeric prints by default are a running head and foot.
"""

from xml.sax.saxutils import escape

import printed
from text_source import TextSource

_WORKBOOK = """<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
  <gnm:Version Epoch="1" Major="12" Minor="55" Full="1.12.55"/>
  <gnm:SheetNameIndex>
    <gnm:SheetName gnm:Cols="256" gnm:Rows="65536">{sheet}</gnm:SheetName>
  </gnm:SheetNameIndex>
  <gnm:Sheets>
    <gnm:Sheet DisplayFormulas="0" HideZero="0" HideGrid="0" HideColHeader="0" HideRowHeader="0" DisplayOutlines="1" OutlineSymbolsBelow="1" OutlineSymbolsRight="1" Visibility="GNM_SHEET_VISIBILITY_VISIBLE" GridColor="0:0:0">
      <gnm:Name>{sheet}</gnm:Name>
      <gnm:MaxCol>4</gnm:MaxCol>
      <gnm:MaxRow>{max_row}</gnm:MaxRow>
      <gnm:Zoom>1</gnm:Zoom>
      <gnm:PrintInformation>
        <gnm:paper>iso_a4</gnm:paper>
        <gnm:orientation>portrait</gnm:orientation>
      </gnm:PrintInformation>
      <gnm:Styles>
{styles}
      </gnm:Styles>
      <gnm:Cols DefaultSizePts="67.5">
        <gnm:ColInfo No="0" Unit="70" HardSize="1"/>
        <gnm:ColInfo No="1" Unit="70" HardSize="1"/>
        <gnm:ColInfo No="2" Unit="40" HardSize="1"/>
        <gnm:ColInfo No="3" Unit="60" HardSize="1"/>
        <gnm:ColInfo No="4" Unit="190" HardSize="1"/>
      </gnm:Cols>
      <gnm:Rows DefaultSizePts="15">
{rows}
      </gnm:Rows>
      <gnm:Cells>
{cells}
      </gnm:Cells>
    </gnm:Sheet>
  </gnm:Sheets>
</gnm:Workbook>
"""


def _style(region, bold=False, wrap=False, number_format="General", top_border=False,
           bottom_border=False):
    start_col, start_row, end_col, end_row = region
    borders = ""
    if top_border or bottom_border:
        borders = "<gnm:StyleBorder>%s%s</gnm:StyleBorder>" % (
            '<gnm:Top Style="1" Color="0:0:0"/>' if top_border else "",
            '<gnm:Bottom Style="1" Color="0:0:0"/>' if bottom_border else "")
    return ('        <gnm:StyleRegion startCol="%d" startRow="%d" endCol="%d" endRow="%d">'
            '<gnm:Style HAlign="GNM_HALIGN_GENERAL" VAlign="GNM_VALIGN_TOP" WrapText="%d" '
            'ShrinkToFit="0" Rotation="0" Shade="0" Indent="0" Locked="1" Hidden="0" '
            'Fore="0:0:0" Back="FFFF:FFFF:FFFF" PatternColor="0:0:0" Format="%s">'
            '<gnm:Font Unit="10" Bold="%d" Italic="0" Underline="0" StrikeThrough="0" '
            'Script="0">Sans</gnm:Font>%s</gnm:Style></gnm:StyleRegion>'
            % (start_col, start_row, end_col, end_row, wrap, escape(number_format), bold,
               borders))


def _cell(row, col, value):
    if isinstance(value, str) and value.startswith("="):
        return '        <gnm:Cell Row="%d" Col="%d">%s</gnm:Cell>' % (row, col, value)
    kind = 60 if isinstance(value, str) else 40
    return '        <gnm:Cell Row="%d" Col="%d" ValueType="%d">%s</gnm:Cell>' % (
        row, col, kind, escape(str(value)))


def _lines(text, width):
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = (line + " " + word).strip()
    return lines + [line]


def _make(work, name):
    printed.run(["ssconvert", "--export-type=Gnumeric_pdf:pdf_assistant", name + ".gnumeric",
                 name + ".pdf"], work, program="ssconvert")


def sheet():
    text = TextSource(1901)
    rng = text.random
    header = ["Vessel", "Port", "Crew", "Dues", "Remarks"]
    cells = [_cell(0, c, h) for c, h in enumerate(header)]
    truth = [" ".join(header)]
    count, crew_total, cents_total = 16, 0, 0
    rows = []
    for r in range(1, count + 1):
        crew = rng.randint(3, 60)
        cents = rng.randint(1000, 500000) // 10 * 10 + rng.randint(1, 9)
        crew_total += crew
        cents_total += cents
        dues = "%d.%02d" % divmod(cents, 100)
        vessel, port = (text.title(1, 1) for _ in range(2))
        while len(vessel) > 11 or len(port) > 11:
            vessel, port = (text.title(1, 1) for _ in range(2))
        remarks = text.sentence(4, 14)
        # Gnumeric keeps the heights a file gives its rows: tall enough for the lines
        # of the remarks, counted at fewer characters than fit a line.
        lines = len(_lines(remarks, 30))
        rows.append('        <gnm:RowInfo No="%d" Unit="%g" HardSize="1"/>' % (r, 13 * lines + 3))
        cells += [_cell(r, 0, vessel), _cell(r, 1, port), _cell(r, 2, crew),
                  _cell(r, 3, float(dues)), _cell(r, 4, remarks)]
        truth.append(" ".join([vessel, port, str(crew), dues, remarks]))
    total = count + 1
    cells += [_cell(total, 0, "Total"), _cell(total, 2, "=SUM(C2:C%d)" % (count + 1)),
              _cell(total, 3, "=SUM(D2:D%d)" % (count + 1))]
    truth.append("Total %d %d.%02d" % ((crew_total,) + divmod(cents_total, 100)))
    styles = [_style((0, 0, 255, 65535)),
              _style((0, 0, 4, 0), bold=True, bottom_border=True),
              _style((3, 1, 3, count), number_format="0.00"),
              _style((4, 1, 4, count), wrap=True),
              _style((0, total, 2, total), bold=True, top_border=True),
              _style((3, total, 3, total), bold=True, top_border=True, number_format="0.00"),
              _style((4, total, 4, total), bold=True, top_border=True)]
    workbook = _WORKBOOK.format(sheet="Harbour dues", max_row=total, styles="\n".join(styles),
                                cells="\n".join(cells), rows="\n".join(rows))
    return printed.Document("gnumeric_sheet", truth, {"gnumeric_sheet.gnumeric": workbook},
                            _make)


ALL = [sheet]

"""Pages whose content streams are written by hand and made into PDF by `mutool create`
(names mutool_*), each with its known text.

The lines are set in Times-Roman (one of the PDF's standard fonts, not embedded), broken
and justified here with the widths of URW's metric-compatible Nimbus Roman (its .afm file
comes with Ghostscript's fonts), and drawn each by a text object of its own, in an order
that is not the reading order:
- mutool_columns_across: two columns drawn line by line across the page (the left
  column's first line, the right column's first line, the left column's second...);
- mutool_lines_reversed: a paragraph whose lines are drawn last line first, between
  paragraphs drawn in order.
The known text is in reading order: the left column, then the right; the lines of every
paragraph in order.
"""

import functools

import printed
from text_source import TextSource

_AFM = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.afm"
_AFM_BOLD = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Bold.afm"


@functools.lru_cache(maxsize=None)
def _widths(afm):
    """The advance widths (thousandths of the size) of an .afm file's characters."""
    widths = {}
    with open(afm, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = dict(part.strip().split(" ", 1) for part in line.split(";")
                          if part.strip() and " " in part.strip())
            code = int(fields["C"])
            if code >= 0:
                widths[chr(code)] = int(fields["WX"])
    return widths


def text_width(text, size, afm=_AFM):
    widths = _widths(afm)
    return sum(widths.get(c, 500) for c in text) * size / 1000.0


def break_lines(text, width, size, afm=_AFM):
    """The lines of a paragraph broken to fit the width, first fit."""
    lines, line = [], []
    for word in text.split():
        if line and text_width(" ".join(line + [word]), size, afm) > width:
            lines.append(" ".join(line))
            line = []
        line.append(word)
    lines.append(" ".join(line))
    return lines


def _escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def _show(x, y, text, font="F1", size=10.0, word_spacing=0.0):
    """A text object that draws one line at (x, y)."""
    return "BT /%s %g Tf %.2f Tw 1 0 0 1 %.2f %.2f Tm (%s) Tj ET" % (
        font, size, word_spacing, x, y, _escape(text))


def _justified(x, y, line, width, size, last):
    """A line of a paragraph, justified by its word spacing unless it is the last."""
    spaces = line.count(" ")
    spacing = 0.0
    if not last and spaces:
        spacing = (width - text_width(line, size)) / spaces
    return _show(x, y, line, size=size, word_spacing=spacing)


class Column:
    """A column's lines: (text, font, size, gap before, justified, last of paragraph)."""

    def __init__(self, width, size=10.0, leading=12.5):
        self.width, self.size, self.leading = width, size, leading
        self.lines = []
        self.truth = []

    def heading(self, text):
        self.lines.append((text, "F2", self.size + 2, self.leading, False, True))
        self.truth.append(text)

    def paragraph(self, text):
        lines = break_lines(text, self.width, self.size)
        for i, line in enumerate(lines):
            gap = self.leading * (0.5 if i == 0 and self.lines else 0)
            self.lines.append((line, "F1", self.size, gap, True, i == len(lines) - 1))
        self.truth.append(text)

    def placed(self, x, top):
        """The text objects of the lines, top to bottom, each as (y, object)."""
        y, objects = top, []
        for text, font, size, gap, justified, last in self.lines:
            y -= gap + (self.leading if objects else 0)
            if justified:
                objects.append(_justified(x, y, text, self.width, size, last))
            else:
                objects.append(_show(x, y, text, font, size))
        return objects


def _page(content_objects):
    """The input of mutool create: A4, Times-Roman as F1 and Times-Bold as F2."""
    return ("%%MediaBox 0 0 595 842\n%%Font F1 Times-Roman\n%%Font F2 Times-Bold\n"
            + "\n".join(content_objects) + "\n")


def _make(work, name):
    printed.run(["mutool", "create", "-o", name + ".pdf", name + ".page"], work)


def columns_across():
    """Two columns of headed paragraphs, drawn line by line across the page."""
    text = TextSource(1101)
    left, right = Column(235), Column(235)
    for column in (left, right):
        column.heading(text.title(2, 4))
        column.paragraph(text.paragraph(4, 5))
        column.paragraph(text.paragraph(4, 5))
        column.heading(text.title(2, 4))
        column.paragraph(text.paragraph(3, 4))
    a, b = left.placed(60, 770), right.placed(60 + 235 + 25, 770)
    objects = []
    for i in range(max(len(a), len(b))):
        objects += a[i:i + 1] + b[i:i + 1]
    return printed.Document("mutool_columns_across", left.truth + right.truth,
                            {"mutool_columns_across.page": _page(objects)}, _make)


def lines_reversed():
    """A heading and three paragraphs; the second's lines are drawn last line first."""
    text = TextSource(1102)
    column = Column(470, size=11, leading=14)
    column.heading(text.title(3, 5))
    column.paragraph(text.paragraph(4, 5))
    start = len(column.lines)
    column.paragraph(text.paragraph(5, 6))
    end = len(column.lines)
    column.paragraph(text.paragraph(4, 5))
    objects = column.placed(62, 770)
    objects[start:end] = reversed(objects[start:end])
    return printed.Document("mutool_lines_reversed", column.truth,
                            {"mutool_lines_reversed.page": _page(objects)}, _make)


ALL = [columns_across, lines_reversed]

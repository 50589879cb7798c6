"""SVG drawings exported to PDF by Inkscape (names inkscape_*), each with its known text.

The drawings are written as Inkscape writes them: a paragraph is a text element of
lines (tspans with sodipodi:role="line"), each line placed by its own coordinates.
inkscape_poster has a title set along an arc (textPath), a letter-spaced heading and
paragraphs; inkscape_labels rows of an English label at the left and a Hebrew or Arabic
value set right to left at the right (Noto Sans Hebrew, Noto Sans Arabic). The known
text: the title, the heading, one line per paragraph (its lines joined); one line per
row, the label and then the value, Hebrew and Arabic in logical order.
"""

import random
from xml.sax.saxutils import escape

import printed
from text_source import ARABIC, HEBREW, TextSource

_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
     width="210mm" height="297mm" viewBox="0 0 794 1123" version="1.1">
"""


def _lines(text, width):
    """A paragraph broken into lines of at most width characters."""
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = (line + " " + word).strip()
    return lines + [line]


def _paragraph(text, x, y, size=15, leading=1.3, width=80):
    """A text element of lines as Inkscape writes a paragraph; returns it and its end."""
    tspans = []
    for i, line in enumerate(_lines(text, width)):
        tspans.append('<tspan sodipodi:role="line" x="%g" y="%g">%s</tspan>'
                      % (x, y + i * size * leading, escape(line)))
    end = y + len(tspans) * size * leading
    return ('<text xml:space="preserve" x="%g" y="%g" style="font-family:\'DejaVu Sans\';'
            'font-size:%gpx;line-height:%g;fill:#000000">%s</text>'
            % (x, y, size, leading, "".join(tspans))), end


def _make(work, name):
    printed.run(["inkscape", "--export-type=pdf", "--export-filename=" + name + ".pdf",
                 name + ".svg"], work, program="inkscape")


def _document(name, elements, truth):
    svg = _HEAD + "\n".join(elements) + "\n</svg>\n"
    return printed.Document(name, truth, {name + ".svg": svg}, _make)


def poster():
    """A title on an arc, a letter-spaced heading, three paragraphs and a signature."""
    text = TextSource(1601)
    title = "The Harbour Festival of Northfield"
    heading = "Music and Lanterns on the Quay"
    elements = [
        '<path id="arc" d="M 60,360 A 337,250 0 0 1 734,360" fill="none" stroke="none"/>',
        '<text style="font-family:\'DejaVu Serif\';font-size:34px;font-weight:bold">'
        '<textPath xlink:href="#arc" startOffset="50%%" text-anchor="middle">%s</textPath>'
        "</text>" % escape(title),
        '<text x="397" y="420" text-anchor="middle" style="font-family:\'DejaVu Sans\';'
        'font-size:24px;letter-spacing:5px">%s</text>' % escape(heading),
    ]
    truth = [title, heading]
    y = 490
    for _ in range(3):
        paragraph = text.paragraph(2, 3)
        element, y = _paragraph(paragraph, 90, y)
        elements.append(element)
        truth.append(paragraph)
        y += 22
    signature = "Harbour Council, 14 March 2021"
    elements.append('<text x="704" y="%g" text-anchor="end" style="font-family:\'DejaVu Sans\';'
                    'font-size:15px;font-style:italic">%s</text>' % (y + 20, escape(signature)))
    truth.append(signature)
    return _document("inkscape_poster", elements, truth)


def labels():
    """A title, then rows of an English label and a Hebrew or Arabic value."""
    text = TextSource(1602)
    rng = random.Random(1602)
    title = "Names of Places in Three Languages"
    elements = ['<text x="90" y="110" style="font-family:\'DejaVu Sans\';font-size:28px;'
                'font-weight:bold">%s</text>' % escape(title)]
    truth = [title]
    y = 180
    for row in range(12):
        language, pool, font = (("he", HEBREW, "Noto Sans Hebrew") if row % 2
                                else ("ar", ARABIC, "Noto Sans Arabic"))
        label = text.title(1, 2)
        value = " ".join(rng.choice(pool) for _ in range(rng.randint(2, 4)))
        elements.append('<text x="90" y="%g" style="font-family:\'DejaVu Sans\';font-size:16px">'
                        "%s</text>" % (y, escape(label)))
        elements.append('<text x="704" y="%g" direction="rtl" text-anchor="start" xml:lang="%s" '
                        'style="font-family:\'%s\';font-size:18px;direction:rtl">%s</text>'
                        % (y, language, font, escape(value)))
        truth.append("%s %s" % (label, value))
        y += 44
    return _document("inkscape_labels", elements, truth)


ALL = [poster, labels]

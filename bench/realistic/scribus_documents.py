"""Pages laid out by Scribus (names scribus_*), each with its known text.

Scribus runs without its window (scribus -g -ns -py SCRIPT, drawing offscreen) a script
written here that lays out the page with Scribus's own calls: text frames at given
places, fonts (DejaVu), justified text, a frame of two columns, and exports the page to
PDF with the export's defaults (fonts embedded). The frames are made in the order given
below, which is the order in which the PDF draws them:
- scribus_newsletter: a title, a frame of two columns of justified paragraphs, a
  caption beside a box, and an imprint at the foot, made top to bottom;
- scribus_flyer: three frames of a heading and a paragraph each, one above the other,
  made bottom frame first.
The known text is in reading order, top to bottom (a frame's columns one after the
other), one heading or paragraph per line.
"""

import json

import printed
from text_source import TextSource

_SCRIPT = r"""
import json
import scribus

data = json.loads(DATA)
scribus.newDocument((210, 297), (18, 18, 18, 18), scribus.PORTRAIT, 1,
                    scribus.UNIT_MILLIMETERS, scribus.NOFACINGPAGES, scribus.FIRSTPAGERIGHT, 1)
for frame in data["frames"]:
    x, y, width, height = frame["box"]
    if frame.get("rectangle"):
        scribus.createRect(x, y, width, height)
        continue
    name = scribus.createText(x, y, width, height)
    scribus.setText(frame["text"], name)
    scribus.setFont(frame.get("font", "DejaVu Serif Book"), name)
    scribus.setFontSize(frame.get("size", 10), name)
    scribus.setLineSpacing(frame.get("size", 10) * 1.25, name)
    if frame.get("columns"):
        scribus.setColumns(frame["columns"], name)
        scribus.setColumnGap(6, name)
    if frame.get("justified"):
        scribus.setTextAlignment(scribus.ALIGN_BLOCK, name)
pdf = scribus.PDFfile()
pdf.file = data["name"] + ".pdf"
pdf.save()
"""


def _make(work, name):
    printed.run(["scribus", "-g", "-ns", "-py", name + ".py"], work, program="scribus")


def _document(name, frames, truth):
    script = "DATA = %r\n%s" % (json.dumps({"name": name, "frames": frames}), _SCRIPT)
    return printed.Document(name, truth, {name + ".py": script}, _make)


def newsletter():
    text = TextSource(2301)
    title = "Northfield Harbour Newsletter"
    paragraphs = [text.paragraph(3, 4) for _ in range(8)]
    caption = text.sentence(8, 14)
    imprint = "Published by the Harbour Council, 12 Lantern Street, Northfield"
    frames = [
        {"box": [18, 18, 174, 16], "text": title, "font": "DejaVu Sans Bold", "size": 24},
        {"box": [18, 40, 174, 150], "text": "\n".join(paragraphs), "columns": 2,
         "justified": True},
        {"box": [18, 200, 80, 55], "rectangle": True},
        {"box": [104, 200, 88, 55], "text": caption, "font": "DejaVu Sans Oblique", "size": 10},
        {"box": [18, 270, 174, 8], "text": imprint, "font": "DejaVu Sans Book", "size": 8},
    ]
    return _document("scribus_newsletter", frames, [title] + paragraphs + [caption, imprint])


def flyer():
    text = TextSource(2302)
    frames, truth = [], []
    for i in range(3):
        heading, paragraph = text.title(2, 5), text.paragraph(2, 3)
        y = 25 + i * 85
        frames += [{"box": [25, y, 160, 14], "text": heading, "font": "DejaVu Sans Bold",
                    "size": 18},
                   {"box": [25, y + 16, 160, 60], "text": paragraph, "size": 11,
                    "justified": True}]
        truth += [heading, paragraph]
    # Made from the bottom of the page up: the PDF draws the last frames first.
    frames.reverse()
    return _document("scribus_flyer", frames, truth)


ALL = [newsletter, flyer]

#!/usr/bin/env python3
"""Writes a text book PDF of a given number of pages for the benchmarks.

Every page carries a heading and about forty lines of running text set in two fonts,
with a page number at the foot; the words come from a fixed seed so that the same
command writes the same file. Content streams are deflated, as in real books.

usage: make_book_pdf.py PAGES OUTPUT.pdf
"""
import os
import random
import sys
import zlib

sys.dont_write_bytecode = True  # leave no compiled copy of the module below
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pdf_writer import CATALOG, page_tree, pdf_file, stream  # noqa: E402

WORDS = (
    "the of and to in a is that for it as was with be by on not he this are or his from at "
    "which but have an they you were her she there been one all we their has would when if "
    "so no will more other its time only into them can some could may than these two first "
    "then do any like my now over such our man me even most made after also did many before "
    "must through back years where much your way well down should because each just those "
    "people how too little state good very make world still own see men work long get here "
    "between both life being under never day same another know while last might us great old "
    "year off come since against go came right used take three conversion document paragraph "
    "letter margin chapter section figure reader engine glyph baseline column river mountain "
    "harbour lantern quill meridian archive parchment"
).split()


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def page_content(rng, number):
    lines = ["BT /F2 16 Tf 72 730 Td (%s) Tj ET" % escape("Chapter %d" % number)]
    lines.append("BT /F1 11 Tf 13.2 TL 72 700 Td")
    for _ in range(40):
        words = [rng.choice(WORDS) for _ in range(rng.randint(9, 14))]
        line = " ".join(words)
        if rng.random() < 0.1:
            # Kerned words, as typesetters write them.
            head, tail = line[: len(line) // 2], line[len(line) // 2 :]
            lines.append("[(%s) -250 (%s)] TJ T*" % (escape(head), escape(tail.strip())))
        else:
            lines.append("(%s) Tj T*" % escape(line))
    lines.append("ET")
    lines.append("BT /F1 9 Tf 300 40 Td (%d) Tj ET" % number)
    return "\n".join(lines).encode("latin-1")


def book_pdf(contents):
    """A PDF of pages with the given content streams, set in Times-Roman (/F1) and
    Helvetica-Bold (/F2); the streams are deflated, as in real books."""
    objects = [CATALOG, None]
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>")
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>")
    kids = []
    for content in contents:
        page_id = len(objects) + 1
        objects.append(
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
            b"/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents %d 0 R >>" % (page_id + 1)
        )
        objects.append(stream(zlib.compress(content, 6), b"/Filter /FlateDecode"))
        kids.append(page_id)
    objects[1] = page_tree(kids)
    return pdf_file(objects)


def write_book(pages, path):
    rng = random.Random(20261215)
    contents = [page_content(rng, number) for number in range(1, pages + 1)]
    with open(path, "wb") as f:
        f.write(book_pdf(contents))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write_book(int(sys.argv[1]), sys.argv[2])

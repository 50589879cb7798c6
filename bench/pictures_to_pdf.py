#!/usr/bin/env python3
"""Puts grey page pictures into a PDF of one picture a page, as a scanner's PDF holds them.

usage: pictures_to_pdf.py DOTS_PER_INCH OUT.pdf PAGE.pgm...

Each PAGE is a binary grey PGM (P5, 8 bits), such as `pdftoppm -gray -r 300` writes; the
page is as large as the picture at DOTS_PER_INCH, and the picture is stored deflated.
"""

import os
import sys
import zlib

sys.dont_write_bytecode = True  # leave no compiled copy of the module below
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pdf_writer import CATALOG, page_tree, pdf_file, stream  # noqa: E402


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P5" or fields[3] != b"255":
        raise ValueError("%s is not an 8-bit binary PGM" % path)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height]
    return width, height, pixels


def main(argv):
    if len(argv) < 3 or not argv[0].isdigit():
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    dpi, out_path, pages = int(argv[0]), argv[1], argv[2:]
    objects = [CATALOG, b""]
    kids = []
    for path in pages:
        width, height, pixels = read_pgm(path)
        w, h = width * 72 / dpi, height * 72 / dpi
        page = len(objects) + 1
        kids.append(page)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.2f %.2f] "
                       b"/Resources << /XObject << /Im1 %d 0 R >> >> /Contents %d 0 R >>"
                       % (w, h, page + 2, page + 1))
        objects.append(stream(b"q %.2f 0 0 %.2f 0 0 cm /Im1 Do Q" % (w, h)))
        objects.append(stream(zlib.compress(pixels, 6),
                              b"/Type /XObject /Subtype /Image /Width %d /Height %d "
                              b"/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode"
                              % (width, height)))
    objects[1] = page_tree(kids)
    with open(out_path, "wb") as f:
        f.write(pdf_file(objects))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

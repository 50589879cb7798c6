#!/usr/bin/env python3
"""Writes a PDF of pages of text with figures, as a conference paper's, for the benchmarks.

Every page carries a heading, some thirty lines of running text and figures: pictures in
ICCBased colour spaces, each with its own embedded profile (as pdfTeX embeds the profile
of every PNG it includes), and gradients, both as shadings painted with `sh` and as
shading patterns that fill a path. The text is that of make_book_pdf.py; the same command
writes the same file.

usage: make_figures_pdf.py PAGES OUTPUT.pdf
"""
import os
import random
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # leave no compiled copy of the module below
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_book_pdf import WORDS, escape  # noqa: E402
from pdf_writer import CATALOG, page_tree, pdf_file, stream  # noqa: E402

PICTURES_PER_PAGE = 3


def _s15fixed16(value):
    return struct.pack(">i", round(value * 65536))


def rgb_profile():
    """An ICC version 2 display profile of RGB primaries and tone curves, as an sRGB
    profile is made: white point, three colorants and three curves of 1024 points."""
    def xyz(x, y, z):
        return b"XYZ \0\0\0\0" + _s15fixed16(x) + _s15fixed16(y) + _s15fixed16(z)

    curve = b"curv\0\0\0\0" + struct.pack(">I", 1024) + b"".join(
        struct.pack(">H", round(65535 * (i / 1023) ** 2.2)) for i in range(1024))
    description = b"desc\0\0\0\0" + struct.pack(">I", 4) + b"RGB\0" + bytes(4 + 4 + 2 + 1 + 67)
    tags = [(b"desc", description), (b"wtpt", xyz(0.9642, 1.0, 0.8249)),
            (b"rXYZ", xyz(0.4361, 0.2225, 0.0139)), (b"gXYZ", xyz(0.3851, 0.7169, 0.0971)),
            (b"bXYZ", xyz(0.1431, 0.0606, 0.7141)), (b"rTRC", curve), (b"gTRC", curve),
            (b"bTRC", curve), (b"cprt", b"text\0\0\0\0none\0")]
    table = struct.pack(">I", len(tags))
    data = b""
    offset = 128 + 4 + 12 * len(tags)
    for signature, body in tags:
        body += bytes(-len(body) % 4)
        table += signature + struct.pack(">II", offset + len(data), len(body))
        data += body
    size = 128 + len(table) + len(data)
    header = (struct.pack(">I", size) + b"none" + b"\x02\x10\0\0" + b"mntrRGB XYZ "
              + bytes(12) + b"acsp" + bytes(24) + struct.pack(">I", 0) + _s15fixed16(0.9642)
              + _s15fixed16(1.0) + _s15fixed16(0.8249) + bytes(4))
    header += bytes(128 - len(header))
    return header + table + data


def picture(rng, size=48):
    pixels = bytearray()
    base = [rng.randrange(256) for _ in range(3)]
    for y in range(size):
        for x in range(size):
            pixels += bytes(((base[c] + x * (c + 1) + y * (3 - c)) & 0xFF) for c in range(3))
    return zlib.compress(bytes(pixels), 6), size


def page_content(rng, number):
    lines = ["BT /F2 16 Tf 72 730 Td (%s) Tj ET" % escape("Section %d" % number)]
    lines.append("BT /F1 11 Tf 13.2 TL 72 700 Td")
    for _ in range(30):
        words = [rng.choice(WORDS) for _ in range(rng.randint(9, 14))]
        lines.append("(%s) Tj T*" % escape(" ".join(words)))
    lines.append("ET")
    for i in range(PICTURES_PER_PAGE):
        lines.append("q 120 0 0 90 %d 150 cm /Im%d Do Q" % (72 + 160 * i, i))
    lines.append("q 72 60 200 70 re W n /Sh0 sh Q")
    lines.append("q /Pattern cs /P0 scn 320 60 200 70 re f Q")
    lines.append("BT /F1 9 Tf 300 40 Td (%d) Tj ET" % number)
    return "\n".join(lines).encode("latin-1")


def figures_pdf(pages):
    rng = random.Random(20270101)
    profile = zlib.compress(rgb_profile(), 6)
    objects = [CATALOG, None]
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>")
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>")
    kids = []

    def add(body):
        objects.append(body)
        return len(objects)

    for number in range(1, pages + 1):
        pictures = []
        for i in range(PICTURES_PER_PAGE):
            icc = add(stream(profile, b"/N 3 /Alternate /DeviceRGB /Filter /FlateDecode"))
            data, size = picture(rng)
            pictures.append(add(stream(data, (
                b"/Type /XObject /Subtype /Image /Width %d /Height %d /BitsPerComponent 8 "
                b"/ColorSpace [/ICCBased %d 0 R] /Filter /FlateDecode" % (size, size, icc)))))
        icc = add(stream(profile, b"/N 3 /Alternate /DeviceRGB /Filter /FlateDecode"))
        function = add(b"<< /FunctionType 2 /Domain [0 1] /C0 [0.1 0.2 0.6] /C1 [0.9 0.9 1] /N 1 >>")
        shading = add(b"<< /ShadingType 2 /ColorSpace [/ICCBased %d 0 R] /Coords [72 0 272 0] "
                      b"/Function %d 0 R /Extend [true true] >>" % (icc, function))
        pattern = add(b"<< /Type /Pattern /PatternType 2 /Shading << /ShadingType 3 "
                      b"/ColorSpace /DeviceRGB /Coords [420 95 0 420 95 100] /Function %d 0 R "
                      b"/Extend [true true] >> >>" % function)
        content = add(stream(zlib.compress(page_content(rng, number), 6), b"/Filter /FlateDecode"))
        xobjects = b" ".join(b"/Im%d %d 0 R" % (i, ref) for i, ref in enumerate(pictures))
        kids.append(add(
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << "
            b"/Font << /F1 3 0 R /F2 4 0 R >> /XObject << %s >> /Shading << /Sh0 %d 0 R >> "
            b"/Pattern << /P0 %d 0 R >> >> /Contents %d 0 R >>"
            % (xobjects, shading, pattern, content)))
    objects[1] = page_tree(kids)
    return pdf_file(objects)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[2], "wb") as f:
        f.write(figures_pdf(int(sys.argv[1])))

#!/usr/bin/env python3
"""Packs square PNG pictures of one icon, one per size, into a Windows .ico file.

usage: make_icon.py OUTPUT.ico PICTURE.png...

Each picture is stored as it is (Windows Vista and later read PNG entries at every size).
"""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise SystemExit("not a PNG picture")
    return struct.unpack(">II", data[16:24])


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    pictures = []
    for name in sys.argv[2:]:
        with open(name, "rb") as picture:
            data = picture.read()
        width, height = png_size(data)
        if width != height or width > 256:
            raise SystemExit(f"{name}: an icon picture is square and at most 256 pixels")
        pictures.append((width, data))
    pictures.sort(key=lambda item: item[0])
    header = struct.pack("<HHH", 0, 1, len(pictures))
    offset = len(header) + 16 * len(pictures)
    directory = b""
    for size, data in pictures:
        side = 0 if size == 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as icon:
        icon.write(header + directory + b"".join(data for _, data in pictures))


if __name__ == "__main__":
    main()

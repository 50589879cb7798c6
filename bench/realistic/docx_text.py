#!/usr/bin/env python3
"""Prints the text of a .docx file: one line per paragraph of word/document.xml.

usage: docx_text.py FILE.docx [OUT.txt]

Paragraphs are taken in document order, also those inside table cells. Within a
paragraph, text runs are joined as they are; a tab becomes a space, a line break a
line feed, a page or column break nothing, a non-breaking hyphen "-" and a soft hyphen
U+00AD (which the scoring removes).
"""

import sys
import xml.etree.ElementTree as ElementTree
import zipfile

_W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def paragraphs(path):
    with zipfile.ZipFile(path) as package:
        root = ElementTree.fromstring(package.read("word/document.xml"))
    lines = []

    def walk(element, current):
        tag = element.tag
        if tag == _W + "p":
            current = []
            lines.append(current)
        elif tag == _W + "t" and current is not None:
            current.append(element.text or "")
        elif tag == _W + "tab" and current is not None:
            current.append(" ")
        elif tag in (_W + "br", _W + "cr") and current is not None:
            if element.get(_W + "type") not in ("page", "column"):
                current.append("\n")
        elif tag == _W + "noBreakHyphen" and current is not None:
            current.append("-")
        elif tag == _W + "softHyphen" and current is not None:
            current.append("\u00ad")
        for child in element:
            walk(child, current)

    walk(root, None)
    return ["".join(parts) for parts in lines]


def main(argv):
    if len(argv) not in (1, 2) or argv[0] in ("-h", "--help"):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    text = "".join(line + "\n" for line in paragraphs(argv[0]))
    if len(argv) == 2:
        with open(argv[1], "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

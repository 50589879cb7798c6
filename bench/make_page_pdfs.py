#!/usr/bin/env python3
"""Writes COUNT one-page text PDFs into DIRECTORY for the batch benchmarks.

usage: make_page_pdfs.py COUNT DIRECTORY

The files are named page-001.pdf, page-002.pdf and so on. Each page is set like a page
of make_book_pdf.py (a heading, about forty lines of running text, a page number), but
every file draws its words from its own seed, so no two pages are alike and the same
command always writes the same files.
"""
import os
import random
import sys

sys.dont_write_bytecode = True  # leave no compiled copy of the module below
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_book_pdf import book_pdf, page_content  # noqa: E402


def one_page_pdf(seed, number):
    return book_pdf([page_content(random.Random(seed), number)])


def main():
    if len(sys.argv) != 3 or not sys.argv[1].isdigit():
        sys.exit(__doc__)
    count, directory = int(sys.argv[1]), sys.argv[2]
    os.makedirs(directory, exist_ok=True)
    width = max(3, len(str(count)))
    for number in range(1, count + 1):
        path = os.path.join(directory, "page-%0*d.pdf" % (width, number))
        with open(path, "wb") as f:
            f.write(one_page_pdf(1000 + number, number))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Typesets a book of about PAGES pages with pdflatex, for speed benchmarks.

usage: latex_book.py PAGES OUT.pdf [TRUTH.txt]

The book class in Latin Modern (T1) with hyperref: a table of contents, then chapters of
about a dozen pages, each with six sections of justified, hyphenated prose; every fourth
paragraph has a footnote and every third sentence an inline formula. The text comes
from a fixed seed, so the same PAGES gives the same book.

The known text (TRUTH.txt) is defined as for the corpus (see latex_documents.py), with
one difference: each footnote follows the paragraph that cites it, since where a page
ends is not known here; on the page it sits at the foot, so even a perfect reading
differs from the known text around footnotes.
"""

import os
import shutil
import sys
import tempfile

# The modules beside this script are imported without leaving compiled copies in
# the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from latex_documents import LatexDocument, LatexWriter, preamble, sentence_with_formula, \
    typeset  # noqa: E402
from text_source import TextSource  # noqa: E402

# Words of prose on a page of the 11 pt book class on A4, measured with this generator.
WORDS_PER_PAGE = 315
PAGES_PER_CHAPTER = 12
SECTIONS_PER_CHAPTER = 6


def book(pages):
    text = TextSource(7)
    w = LatexWriter(preamble("book", "11pt,a4paper,openany",
                             packages=["{amsmath}", "[hidelinks]{hyperref}"]))
    w.tex("\\frontmatter\n")
    w.table_of_contents()
    w.tex("\\mainmatter\n")
    chapters = max(1, round(pages / PAGES_PER_CHAPTER))
    section_words = pages * WORDS_PER_PAGE // (chapters * SECTIONS_PER_CHAPTER)
    mark = 0
    paragraphs = 0
    for _ in range(chapters):
        w.chapter_heading(text.title(2, 6))
        for _ in range(SECTIONS_PER_CHAPTER):
            w.section_heading(text.title(2, 9))
            written = 0
            while written < section_words:
                plain, source = [], []
                for k in range(text.random.randint(3, 8)):
                    if k % 3 == 2:
                        p, s = sentence_with_formula(text)
                    else:
                        p = s = text.sentence()
                    plain.append(p)
                    source.append(s)
                paragraphs += 1
                note = None
                if paragraphs % 4 == 0:
                    # The mark after the paragraph's second sentence.
                    mark += 1
                    note = text.sentence(6, 20)
                    plain[1] += str(mark)
                    source[1] += "\\footnote{%s}" % note
                w.paragraph(" ".join(plain), " ".join(source))
                if note:
                    w.line("%d %s" % (mark, note))
                written += sum(len(p.split()) for p in plain)
    return LatexDocument("book", w, has_toc=True)


def main(argv):
    if len(argv) not in (2, 3) or not argv[0].isdigit() or int(argv[0]) < 1:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    pages, pdf_path = int(argv[0]), argv[1]
    work = tempfile.mkdtemp(prefix="latex-book-")
    try:
        pdf, truth = typeset(book(pages), work)
        shutil.copyfile(pdf, pdf_path)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if len(argv) == 3:
        with open(argv[2], "w", encoding="utf-8") as f:
            f.write("\n".join(truth) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

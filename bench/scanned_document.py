#!/usr/bin/env python3
"""Typesets a document to be scanned, for the text recognition benchmark.

usage: scanned_document.py PAGES OUT.pdf TRUTH.txt

An article of about PAGES pages in Latin Modern: sections of prose, and on the first page
a table of words and figures. The prose is set ragged right without hyphenation, as a
letter or a report often is, so that the score measures the recognition and not the
line-end hyphens that every line-by-line reading keeps (the extraction comparison
measures those). The known text (TRUTH.txt) has a line for each heading, paragraph and
table row (cells joined by spaces), as for the realistic corpus; page numbers are not
part of it. The text comes from a fixed seed.
"""

import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "realistic"))

from latex_documents import LatexDocument, LatexWriter, preamble, typeset  # noqa: E402
from text_source import TextSource  # noqa: E402

WORDS_PER_PAGE = 420  # of the 11 pt article on A4


def document(pages):
    text = TextSource(31)
    w = LatexWriter(preamble("article", "11pt,a4paper",
                             extra="\\raggedright\\hyphenpenalty=10000\\exhyphenpenalty=10000"))
    w.section_heading(text.title(2, 5))
    w.paragraph(text.paragraph_of_words(120))
    # A table of five rows: a name, a word and two figures each.
    header = ["Item", "Place", "Count", "Price"]
    w.tex("\\begin{center}\n\\begin{tabular}{|l|l|r|r|}\n\\hline\n")
    w.tex(" & ".join("\\textbf{%s}" % h for h in header) + " \\\\\n\\hline\n")
    w.line(" ".join(header))
    for row in range(5):
        cells = [text.word().capitalize(), text.word(), str(text.random.randint(2, 980)),
                 "%d.%02d" % (text.random.randint(1, 99), text.random.randint(0, 99))]
        w.tex(" & ".join(cells) + " \\\\\n\\hline\n")
        w.line(" ".join(cells))
    w.tex("\\end{tabular}\n\\end{center}\n\n")
    written = 0
    while written < (pages - 0.5) * WORDS_PER_PAGE:
        if written % 900 < 150:
            w.section_heading(text.title(2, 5))
        paragraph = text.paragraph_of_words(text.random.randint(80, 150))
        w.paragraph(paragraph)
        written += len(paragraph.split())
    return LatexDocument("scanned", w)


def main(argv):
    if len(argv) != 3 or not argv[0].isdigit() or int(argv[0]) < 1:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    work = tempfile.mkdtemp(prefix="scanned-document-")
    try:
        pdf, truth = typeset(document(int(argv[0])), work)
        shutil.copyfile(pdf, argv[1])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    with open(argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(truth) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

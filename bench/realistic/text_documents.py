"""Plain text printed to PDF: a program's listing by a2ps through Ghostscript (a2ps |
ps2pdf, names a2ps_*) and a letter by CUPS's texttopdf filter (cups-filters, run by hand
as CUPS runs it: job, user, title, copies, options, file; names texttopdf_*).

a2ps prints with its defaults: its Python style sheet (keywords in bold, comments in
italics, in Courier), a header with the date, the file's name and "Page N/M", and
"Printed by" and the date around it; none of those is part of the known text, which is
the listing's lines in order, one a line. texttopdf sets the file's lines in a monospaced
font as they are; the letter's paragraphs are wrapped in the file at 72 columns, and the
known text has one line per paragraph.
"""

import textwrap

import printed
from text_source import TextSource


def _identifier(text, parts=2):
    return "_".join(text.word().lower() for _ in range(parts))


def _listing(text):
    """A Python module of a few functions: docstrings, comments, statements."""
    lines = ['"""%s"""' % text.sentence(5, 9), "", "import os", "import sys", ""]
    for _ in range(7):
        name, argument, local = _identifier(text), text.word().lower(), _identifier(text)
        lines += ["", "def %s(%s, limit=%d):" % (name, argument, text.random.randint(2, 99)),
                  '    """%s"""' % text.sentence(4, 9),
                  "    %s = []" % local,
                  "    for item in %s:" % argument,
                  "        # %s" % text.sentence(3, 8),
                  "        if len(%s) > limit:" % local,
                  "            break",
                  "        %s.append(item)" % local,
                  "    return %s" % local]
    lines += ["", "", 'if __name__ == "__main__":',
              "    print(%s(sys.argv[1:]))" % name]
    return lines


def _make_a2ps(work, name):
    printed.run(["a2ps", "--quiet", "--medium=A4", "-o", name + ".ps", name + ".py"], work,
                program="a2ps")
    printed.run(["ps2pdf", "-sPAPERSIZE=a4", name + ".ps", name + ".pdf"], work,
                program="ps2pdf")


def a2ps_listing():
    lines = _listing(TextSource(2201))
    # The known text has no empty lines: they separate nothing a reader reads.
    return printed.Document("a2ps_listing", [line for line in lines if line.strip()],
                            {"a2ps_listing.py": "\n".join(lines) + "\n"}, _make_a2ps)


def _make_texttopdf(work, name):
    printed.run(["/usr/lib/cups/filter/texttopdf", "1", "corpus", name, "1", "PageSize=A4",
                 name + ".txt"], work, program="texttopdf", stdout=name + ".pdf")


def texttopdf_letter():
    """A letter of two pages as a plain text file: address, date, paragraphs wrapped at
    72 columns, closing."""
    text = TextSource(2202)
    head = ["Harbour Council", "12 Lantern Street", "Northfield", "", "14 March 2021", "",
            "Dear Mrs Hollowell,", ""]
    paragraphs = [text.paragraph(3, 6) for _ in range(9)]
    body = []
    for paragraph in paragraphs:
        body += textwrap.wrap(paragraph, 72) + [""]
    tail = ["Yours sincerely,", "", "Tobias Wren"]
    truth = [line for line in head if line] + paragraphs + [line for line in tail if line]
    return printed.Document("texttopdf_letter", truth,
                            {"texttopdf_letter.txt": "\n".join(head + body + tail) + "\n"},
                            _make_texttopdf)


ALL = [a2ps_listing, texttopdf_letter]

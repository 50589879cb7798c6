"""groff documents of the corpus (names groff_*): the ms macros typeset to PostScript,
turned into PDF by Ghostscript (groff -ms -Tps | ps2pdf), each with its known text.

The known text holds the title block (title, then author), the numbered headings as ms
prints them ("2." and "2.1." before the title) and one line per paragraph; a table (set
by tbl, in a box with a rule under its bold header row and a column of text blocks that
wrap) is one line per row, its cells joined by spaces. The page
numbers ms prints at the top of every page after the first are not part of it.
"""

import os
import subprocess

from text_source import TextSource


class MsWriter:
    """Collects an ms source and its known text together."""

    def __init__(self):
        # A4 and a 15 cm line, justified and hyphenated as ms does by default.
        self.source = [".nr LL 15c", ".nr PS 11", ".nr VS 13"]
        self.truth = []
        self.numbers = [0, 0]

    def title_block(self, title, author):
        self.source += [".TL", title, ".AU", author]
        self.truth += [title, author]

    def heading(self, text, level=1):
        self.numbers[level - 1] += 1
        self.numbers[level:] = [0] * (2 - level)
        number = ".".join(str(n) for n in self.numbers[:level]) + "."
        self.source += [".NH %d" % level, text]
        self.truth.append("%s %s" % (number, text))

    def paragraph(self, text):
        self.source += [".PP", text]
        self.truth.append(text)

    def table(self, header, rows):
        """A boxed table: a bold header, a numeric column, a column of wrapped text."""
        self.source += [".TS", "box center tab(@);", "lB nB lB", "l n lw(7c).",
                        "@".join(header), "_"]
        self.source += ["%s@%s@T{\n%s\nT}" % tuple(row) for row in rows]
        self.source.append(".TE")
        self.truth.append(" ".join(header))
        self.truth += [" ".join(row) for row in rows]


class GroffDocument:
    def __init__(self, name, writer):
        self.name = name
        self.source = "\n".join(writer.source) + "\n"
        self.truth = writer.truth

    def write_pdf(self, work):
        """Typesets the source to work/NAME.pdf and returns its path."""
        os.makedirs(work, exist_ok=True)
        base = os.path.join(work, self.name)
        with open(base + ".ms", "w", encoding="utf-8") as f:
            f.write(self.source)
        with open(base + ".ps", "wb") as ps:
            groff = subprocess.run(["groff", "-t", "-ms", "-Tps", "-dpaper=a4", "-P-pa4",
                                    base + ".ms"], stdin=subprocess.DEVNULL, stdout=ps,
                                   stderr=subprocess.PIPE)
        if groff.returncode != 0:
            raise RuntimeError("groff failed on %s:\n%s"
                               % (self.name, groff.stderr.decode("utf-8", "replace")))
        ps2pdf = subprocess.run(["ps2pdf", "-sPAPERSIZE=a4", base + ".ps", base + ".pdf"],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT)
        if ps2pdf.returncode != 0:
            raise RuntimeError("ps2pdf failed on %s:\n%s"
                               % (self.name, ps2pdf.stdout.decode("utf-8", "replace")))
        return base + ".pdf"


# --- The documents -------------------------------------------------------------------


def prose():
    """Justified, hyphenated prose under numbered headings of two levels."""
    text = TextSource(401)
    w = MsWriter()
    w.title_block(text.title(3, 6), "Eleanor Whitcombe")
    for _ in range(4):
        w.heading(text.title())
        for _ in range(2):
            w.paragraph(text.paragraph())
        w.heading(text.title(), level=2)
        w.paragraph(text.paragraph())
    return GroffDocument("groff_prose", w)


def table():
    """Paragraphs around a boxed table of tbl's."""
    text = TextSource(402)
    w = MsWriter()
    w.heading(text.title())
    w.paragraph(text.paragraph())
    w.table(["Vessel", "Tonnes", "Remarks"],
            [[text.title(1, 1), str(text.random.randint(10, 9999)), text.sentence(6, 18)]
             for _ in range(8)])
    w.paragraph(text.paragraph())
    w.heading(text.title())
    w.paragraph(text.paragraph())
    return GroffDocument("groff_table", w)


ALL = [prose, table]

"""ConTeXt documents (names context_*), typeset by ConTeXt MkIV on LuaTeX in its default
Latin Modern, justified and hyphenated, each with its known text.

The known text holds the headings with their numbers as ConTeXt prints them ("2 Title",
"2.1 Title"), one line per paragraph, itemize items with their labels ("•", "1."),
table rows with their cells joined by spaces, and footnotes: the mark glued to the word
before it and the note ("1 Text") after the body text of its page (the document with
footnotes starts every section on a new page). The page number ConTeXt prints at the top
of every page is not part of it.
"""

import printed
from text_source import TextSource

_SETUP = """\\setuppapersize[A4]
\\setupbodyfont[11pt]
\\setuplayout[width=15cm]
\\setupwhitespace[small]
"""


class ContextWriter:
    """Collects a ConTeXt source and its known text together."""

    def __init__(self):
        self.source = [_SETUP, "\\starttext"]
        self.truth = []
        self.numbers = [0, 0]
        self.open = []

    def section(self, title, level=1, page_break=False):
        while len(self.open) >= level:
            self.source.append("\\stop%s" % self.open.pop())
        self.numbers[level - 1] += 1
        self.numbers[level:] = [0] * (2 - level)
        kind = "section" if level == 1 else "subsection"
        if page_break:
            self.source.append("\\page")
        self.source.append("\\start%s[title={%s}]" % (kind, title))
        self.open.append(kind)
        self.truth.append("%s %s" % (".".join(str(n) for n in self.numbers[:level]), title))

    def paragraph(self, text, source=None):
        self.source += [source if source is not None else text, ""]
        self.truth.append(text)

    def items(self, items, numbered=False):
        self.source.append("\\startitemize%s" % ("[n]" if numbered else "[packed]"))
        for number, item in enumerate(items, 1):
            self.source.append("\\item %s" % item)
            self.truth.append("%s %s" % ("%d." % number if numbered else "•", item))
        self.source.append("\\stopitemize")

    def table(self, header, rows):
        self.source.append("\\bTABLE[frame=on,offset=2pt]")
        self.source.append("\\bTR " + " ".join("\\bTH %s \\eTH" % h for h in header) + " \\eTR")
        for row in rows:
            self.source.append("\\bTR " + " ".join("\\bTD %s \\eTD" % c for c in row) + " \\eTR")
        self.source.append("\\eTABLE")
        self.truth.append(" ".join(header))
        self.truth += [" ".join(r) for r in rows]

    def text(self):
        while self.open:
            self.source.append("\\stop%s" % self.open.pop())
        return "\n".join(self.source + ["\\stoptext"]) + "\n"


def _make(work, name):
    printed.run(["context", "--batchmode", "--noconsole", name + ".tex"], work,
                program="context")


def _document(name, writer):
    return printed.Document(name, writer.truth, {name + ".tex": writer.text()}, _make)


def prose():
    """Numbered sections and subsections of prose, a packed and a numbered list."""
    text = TextSource(1701)
    w = ContextWriter()
    for section in range(3):
        w.section(text.title(2, 5))
        for _ in range(2):
            w.paragraph(text.paragraph())
        if section == 1:
            w.items([text.sentence(5, 16) for _ in range(4)])
            w.paragraph(text.paragraph(2, 3))
        w.section(text.title(2, 4), level=2)
        w.paragraph(text.paragraph())
        if section == 2:
            w.items([text.sentence(5, 16) for _ in range(3)], numbered=True)
    return _document("context_prose", w)


def table_footnotes():
    """A framed table and footnotes, a section to a page."""
    text = TextSource(1702)
    w = ContextWriter()
    mark = 0
    for page in range(2):
        w.section(text.title(2, 5), page_break=page > 0)
        notes = []
        for _ in range(2):
            plain, source = [], []
            for k in range(text.random.randint(4, 5)):
                sentence = text.sentence()
                plain.append(sentence)
                source.append(sentence)
                if k == 2:
                    mark += 1
                    note = text.sentence(6, 16)
                    notes.append("%d %s" % (mark, note))
                    plain[-1] += str(mark)
                    source[-1] += "\\footnote{%s}" % note
            w.paragraph(" ".join(plain), " ".join(source))
        if page == 0:
            w.table([text.title(1, 1), "Count", "Place"],
                    [[text.title(1, 2), str(text.random.randint(1, 9999)), text.title(1, 2)]
                     for _ in range(6)])
            w.paragraph(text.paragraph(2, 3))
        w.truth += notes
    return _document("context_table_footnotes", w)


ALL = [prose, table_footnotes]

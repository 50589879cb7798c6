"""LaTeX documents of the corpus, each with its known text.

Every document is written through a LatexWriter, which keeps the LaTeX source and the
known text side by side: whatever the source shows a reader goes into the known text in
reading order, one paragraph, heading, list item, table row or footnote per line.

What the known text holds, for all documents alike:
- headings with their numbers as printed ("2.3 Title"; book chapters "Chapter 2", then
  the title), the title block of \\maketitle;
- a footnote mark glued to the word before it, as it is printed ("harbour.3"); the
  footnote itself as "3 Footnote text" after the body text of its page (the documents
  with footnotes end every page with \\clearpage, so that the page of each note is known);
- list labels as printed: "•" and "–" for itemize, "1." and "(a)" for enumerate;
- super- and subscripts glued to their base ("x2" for x², "H2O"), a square root as "√";
- a table of contents as "Contents", then one line per entry: number, title and page
  number as the final .toc file gives them (dot leaders are dropped by the scoring);
- not: page numbers, running heads and feet.
"""

import os
import re
import subprocess

from text_source import TextSource

TOC = object()  # placeholder in the known text, replaced by the entries of the .toc file


class LatexWriter:
    """Collects a LaTeX body and its known text together."""

    def __init__(self, preamble):
        self.preamble = preamble
        self.body = []
        self.truth = []
        self.chapter = 0
        self.section = 0
        self.subsection = 0

    def tex(self, source):
        self.body.append(source)

    def line(self, text):
        self.truth.append(text)

    def paragraph(self, text, source=None):
        """A paragraph whose source is its text, unless another source is given."""
        self.tex((source if source is not None else text) + "\n\n")
        self.line(text)

    def title_block(self, title, author, date):
        self.tex("\\title{%s}\n\\author{%s}\n\\date{%s}\n\\maketitle\n\n" % (title, author, date))
        self.line(title)
        self.line(author)
        self.line(date)

    def chapter_heading(self, title, prefix="Chapter"):
        """A numbered chapter: book prints "Chapter 1" above the title, scrbook "1 Title"."""
        self.chapter += 1
        self.section = 0
        self.tex("\\chapter{%s}\n\n" % title)
        if prefix:
            self.line("%s %d" % (prefix, self.chapter))
            self.line(title)
        else:
            self.line("%d %s" % (self.chapter, title))

    def section_heading(self, title):
        self.section += 1
        self.subsection = 0
        self.tex("\\section{%s}\n\n" % title)
        number = "%d.%d" % (self.chapter, self.section) if self.chapter else str(self.section)
        self.line("%s %s" % (number, title))

    def subsection_heading(self, title):
        self.subsection += 1
        self.tex("\\subsection{%s}\n\n" % title)
        prefix = "%d.%d" % (self.chapter, self.section) if self.chapter else str(self.section)
        self.line("%s.%d %s" % (prefix, self.subsection, title))

    def table_of_contents(self):
        self.tex("\\tableofcontents\n\n")
        self.truth.append(TOC)

    def source(self):
        return self.preamble + "\\begin{document}\n\n" + "".join(self.body) + "\\end{document}\n"


class LatexDocument:
    """A finished document: name, source, known text, whether it needs reruns for a TOC,
    and the TeX engine that typesets it."""

    def __init__(self, name, writer, has_toc=False, engine="pdflatex"):
        self.name = name
        self.source = writer.source()
        self.truth = writer.truth
        self.has_toc = has_toc
        self.engine = engine


def preamble(document_class="article", options="11pt,a4paper", packages=(), t1=True,
              extra=""):
    lines = ["\\documentclass[%s]{%s}" % (options, document_class)]
    if t1:
        lines += ["\\usepackage[T1]{fontenc}", "\\usepackage{lmodern}"]
    lines += ["\\usepackage%s" % p for p in packages]
    return "\n".join(lines) + "\n" + extra + "\n"


def _sections(w, text, sections, paragraphs, subsections=0):
    """Numbered sections of prose, each optionally with subsections."""
    for _ in range(sections):
        w.section_heading(text.title())
        for _ in range(paragraphs):
            w.paragraph(text.paragraph())
        for _ in range(subsections):
            w.subsection_heading(text.title())
            w.paragraph(text.paragraph())


# --- Typesetting ---------------------------------------------------------------------

# A fixed date for pdfTeX's creation date and file identifier, so that the same source
# gives the same PDF file.
_TEX_ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1600000000", FORCE_SOURCE_DATE="1")

# \contentsline {section}{\numberline {1.2}Title}{7}{section.1.2}%  (the last group is
# hyperref's anchor, absent without hyperref)
_TOC_ENTRY = re.compile(
    r"^\\contentsline \{\w+\}\{\\numberline \{([^}]*)\}(.*?)\}\{([^{}]*)\}(?:\{[^{}]*\})?%?$")


def toc_lines(toc_path):
    """The known text of a table of contents: its heading, then "number title page"."""
    lines = ["Contents"]
    with open(toc_path, encoding="utf-8") as f:
        for entry in f:
            match = _TOC_ENTRY.match(entry.strip())
            if match:
                lines.append("%s %s %s" % match.groups())
    return lines


def _read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def typeset(document, work):
    """Runs the document's engine (pdflatex unless it says otherwise) in the folder work,
    again until its .toc settles.

    Returns the path of the PDF and the known text as a list of lines.
    """
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, document.name + ".tex"), "w", encoding="utf-8") as f:
        f.write(document.source)
    toc = os.path.join(work, document.name + ".toc")
    for _ in range(4 if document.has_toc else 1):
        before = _read(toc)
        result = subprocess.run(
            [document.engine, "-interaction=nonstopmode", "-halt-on-error", document.name + ".tex"],
            cwd=work, env=_TEX_ENVIRONMENT, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if result.returncode != 0:
            log = result.stdout.decode("utf-8", "replace")
            raise RuntimeError("%s failed on %s:\n%s"
                               % (document.engine, document.name, log[-3000:]))
        if document.has_toc and _read(toc) == before:
            break
    if document.engine == "latex":
        # The DVI file through dvips to PostScript, then Ghostscript's ps2pdf.
        for command in (["dvips", "-q", "-o", document.name + ".ps", document.name + ".dvi"],
                        ["ps2pdf", "-sPAPERSIZE=a4", document.name + ".ps",
                         document.name + ".pdf"]):
            result = subprocess.run(command, cwd=work, env=_TEX_ENVIRONMENT,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT)
            if result.returncode != 0:
                raise RuntimeError("%s failed on %s:\n%s" % (
                    command[0], document.name, result.stdout.decode("utf-8", "replace")[-3000:]))
    truth = []
    for part in document.truth:
        truth.extend(toc_lines(toc) if part is TOC else [part])
    return os.path.join(work, document.name + ".pdf"), truth


# --- The documents -------------------------------------------------------------------


def article_prose():
    """Justified prose in English with hyphenation, a title block, sections."""
    text = TextSource(101)
    w = LatexWriter(preamble())
    w.title_block(text.title(3, 6), "Margaret Hollowell", "March 14, 2021")
    _sections(w, text, sections=4, paragraphs=3, subsections=1)
    return LatexDocument("tex_article_prose", w)


def narrow_hyphenation():
    """A narrow text block: many words hyphenated at line ends."""
    text = TextSource(102)
    w = LatexWriter(preamble(packages=["[textwidth=7.5cm]{geometry}"]))
    _sections(w, text, sections=3, paragraphs=4)
    return LatexDocument("tex_narrow_hyphenation", w)


def long_paragraphs():
    """Paragraphs of several hundred words, running over page breaks."""
    text = TextSource(103)
    w = LatexWriter(preamble())
    w.section_heading(text.title())
    for _ in range(5):
        w.paragraph(text.paragraph_of_words(text.random.randint(450, 750)))
    return LatexDocument("tex_long_paragraphs", w)


def _book(name, seed, document_class, chapter_prefix):
    """A book with a table of contents: hyperref, many sections, some very long titles
    whose dot leaders end up close to the title or wrap to a second line."""
    text = TextSource(seed)
    w = LatexWriter(preamble(document_class, "11pt,a4paper,openany",
                             packages=["{hyperref}"]))
    w.tex("\\frontmatter\n")
    w.table_of_contents()
    w.tex("\\mainmatter\n")
    for c in range(6):
        w.chapter_heading(text.title(2, 7 if c % 2 else 12), prefix=chapter_prefix)
        w.paragraph(text.paragraph(2, 4))
        for s in range(5):
            # Mostly ordinary titles; every other one is one or two lines long.
            w.section_heading(text.title(3, 6) if s % 2 else text.title(8, 17))
            w.paragraph(text.paragraph(2, 5))
    return LatexDocument(name, w, has_toc=True)


def book_toc():
    return _book("tex_book_toc", 104, "book", "Chapter")


def scrbook_toc():
    return _book("tex_scrbook_toc", 105, "scrbook", None)


def article_toc():
    """An article whose contents list sections (no leaders) and subsections (leaders)."""
    text = TextSource(106)
    w = LatexWriter(preamble())
    w.table_of_contents()
    _sections(w, text, sections=5, paragraphs=1, subsections=3)
    return LatexDocument("tex_article_toc", w, has_toc=True)


def two_columns():
    text = TextSource(107)
    w = LatexWriter(preamble(options="10pt,a4paper,twocolumn"))
    w.title_block(text.title(3, 6), "Tobias Wren and Ada Fenwick", "July 2, 2019")
    _sections(w, text, sections=5, paragraphs=3)
    return LatexDocument("tex_two_columns", w)


def tables():
    """Tables with rules, numeric columns and a column of wrapped cells."""
    text = TextSource(108)
    w = LatexWriter(preamble(packages=["{array}"]))
    w.section_heading(text.title())
    w.paragraph(text.paragraph())
    for number in range(1, 4):
        caption = text.sentence(4, 9)
        wrapped = number == 3
        header = [text.title(1, 1) for _ in range(3)] + (["Remarks"] if wrapped else [])
        columns = "|l|r|c|" + ("p{6cm}|" if wrapped else "")
        rows = []
        for _ in range(text.random.randint(4, 7)):
            row = [text.title(1, 2), "%d.%d" % (text.random.randint(1, 999),
                                                text.random.randint(0, 9)),
                   str(text.random.randint(1, 99))]
            if wrapped:
                row.append(text.sentence(8, 16))
            rows.append(row)
        w.tex("\\begin{center}\n\\textbf{Table %d.} %s\n\n\\medskip\n" % (number, caption))
        w.line("Table %d. %s" % (number, caption))
        w.tex("\\begin{tabular}{%s}\n\\hline\n" % columns)
        w.tex(" & ".join("\\textbf{%s}" % h for h in header) + " \\\\\n\\hline\n")
        w.line(" ".join(header))
        for row in rows:
            w.tex(" & ".join(row) + " \\\\\n\\hline\n")
            w.line(" ".join(row))
        w.tex("\\end{tabular}\n\\end{center}\n\n")
        w.paragraph(text.paragraph())
    return LatexDocument("tex_tables", w)


def footnotes():
    """Footnotes; every page ends with \\clearpage so that each note's page is known."""
    text = TextSource(109)
    w = LatexWriter(preamble())
    mark = 0
    for _ in range(3):
        w.section_heading(text.title())
        notes = []
        for _ in range(2):
            sentences, source = [], []
            for k in range(text.random.randint(4, 6)):
                s = text.sentence()
                sentences.append(s)
                source.append(s)
                if k in (1, 3):
                    mark += 1
                    note = text.sentence(6, 20)
                    notes.append("%d %s" % (mark, note))
                    sentences[-1] += str(mark)
                    source[-1] += "\\footnote{%s}" % note
            w.paragraph(" ".join(sentences), " ".join(source))
        for n in notes:
            w.line(n)
        w.tex("\\clearpage\n\n")
    return LatexDocument("tex_footnotes", w)


def running_heads():
    """fancyhdr heads and feet on every page (not part of the known text)."""
    text = TextSource(110)
    w = LatexWriter(preamble(packages=["{fancyhdr}"], extra=(
        "\\pagestyle{fancy}\n\\fancyhf{}\n"
        "\\fancyhead[L]{\\slshape Annual Report of the Harbour Council}\n"
        "\\fancyhead[R]{\\thepage}\n"
        "\\fancyfoot[C]{Printed for the members only}\n")))
    _sections(w, text, sections=5, paragraphs=3)
    return LatexDocument("tex_running_heads", w)


def lists():
    """Bulleted and numbered lists, each with a nested level."""
    text = TextSource(111)
    w = LatexWriter(preamble())
    w.section_heading(text.title())
    w.paragraph(text.paragraph(2, 3))
    for kind in ("itemize", "enumerate"):
        w.tex("\\begin{%s}\n" % kind)
        for i in range(1, 6):
            item = " ".join(text.sentence() for _ in range(text.random.randint(1, 3)))
            w.tex("\\item %s\n" % item)
            w.line(("•" if kind == "itemize" else "%d." % i) + " " + item)
            if i == 3:
                w.tex("\\begin{%s}\n" % kind)
                for j in range(3):
                    sub = text.sentence()
                    w.tex("\\item %s\n" % sub)
                    w.line(("–" if kind == "itemize" else "(%s)" % "abc"[j]) + " " + sub)
                w.tex("\\end{%s}\n" % kind)
        w.tex("\\end{%s}\n\n" % kind)
        w.paragraph(text.paragraph(2, 3))
    return LatexDocument("tex_lists", w)


def small_caps():
    """Small capitals and letter-spacing (microtype's \\textls, by its default 0.1 em)
    inside prose."""
    text = TextSource(112)
    w = LatexWriter(preamble(packages=["{microtype}"]))
    for _ in range(3):
        title = text.title()
        w.tex("\\section*{\\textsc{%s}}\n\n" % title)
        w.line(title)
        for _ in range(3):
            sentences, source = [], []
            for k in range(text.random.randint(4, 6)):
                words = text.sentence().split()
                plain = list(words)
                cut = text.random.randint(1, len(words) - 3)
                span = slice(cut, cut + 2)
                macro = "textsc" if k % 2 else "textls"
                marked = words[:cut] + ["\\%s{%s}" % (macro, " ".join(words[span]))] \
                    + words[cut + 2:]
                sentences.append(" ".join(plain))
                source.append(" ".join(marked))
            w.paragraph(" ".join(sentences), " ".join(source))
    return LatexDocument("tex_small_caps", w)


# Inline formulas: LaTeX source and the text a reader reads in them.
_FORMULAS = [
    ("$x^2$", "x2"), ("$a_i$", "ai"), ("$\\sqrt{2}$", "√2"), ("$E = mc^2$", "E = mc2"),
    ("H\\textsubscript{2}O", "H2O"), ("the 10\\textsuperscript{th}", "the 10th"),
    ("$\\alpha$", "α"), ("$n^{2} + 1$", "n2 + 1"), ("$x_{ij}$", "xij"),
    ("$\\sqrt{x}$", "√x"), ("$y = 3x$", "y = 3x"), ("$b^3$", "b3"),
]


def sentence_with_formula(text):
    """A sentence with one inline formula among its words: (known text, LaTeX source)."""
    words = text.sentence().split()
    place = text.random.randint(1, len(words) - 1)
    formula, reading = text.random.choice(_FORMULAS)
    return (" ".join(words[:place] + [reading] + words[place:]),
            " ".join(words[:place] + [formula] + words[place:]))


def inline_math():
    """Super- and subscripts and inline formulas among the words."""
    text = TextSource(113)
    w = LatexWriter(preamble(packages=["{amsmath}"]))
    for _ in range(3):
        w.section_heading(text.title())
        for _ in range(3):
            pairs = [sentence_with_formula(text) for _ in range(text.random.randint(4, 6))]
            w.paragraph(" ".join(p for p, _ in pairs), " ".join(s for _, s in pairs))
    return LatexDocument("tex_inline_math", w)


def _german(name, seed, t1):
    """German prose with umlauts and ß; with T1 the letters are glyphs of their own, with
    the default OT1 encoding an umlaut is a letter with an accent glyph above it."""
    text = TextSource(seed, "de")
    w = LatexWriter(preamble(packages=["[ngerman]{babel}"], t1=t1))
    w.title_block(text.title(3, 5), "Jürgen Weiß", "12. Mai 2020")
    _sections(w, text, sections=4, paragraphs=3)
    return LatexDocument(name, w)


def german_t1():
    return _german("tex_german_t1", 114, True)


def german_ot1():
    return _german("tex_german_ot1", 115, False)


def french():
    """French with accents and many fi, fl, ff, ffi ligatures."""
    text = TextSource(116, "fr")
    w = LatexWriter(preamble(packages=["[french]{babel}"]))
    w.title_block(text.title(3, 5), "Hélène Lefèvre", "3 février 2018")
    _sections(w, text, sections=4, paragraphs=3)
    return LatexDocument("tex_french", w)


def rotated_box():
    """Labels turned by 90 degrees (\\rotatebox) between paragraphs under headings."""
    text = TextSource(117)
    w = LatexWriter(preamble(packages=["{graphicx}"]))
    for _ in range(3):
        w.section_heading(text.title())
        w.paragraph(text.paragraph(2, 4))
        label = text.title(2, 4)
        w.tex("\\begin{center}\n\\rotatebox{90}{\\bfseries %s}\n\\end{center}\n\n" % label)
        w.line(label)
        w.paragraph(text.paragraph(2, 4))
    return LatexDocument("tex_rotated_box", w)


def dvips_article():
    """An article by latex, dvips and ps2pdf in Computer Modern (OT1, the Type 1 fonts
    dvips embeds): a title block, sections and subsections, a bulleted list."""
    text = TextSource(120)
    w = LatexWriter(preamble(t1=False))
    w.title_block(text.title(3, 6), "Ada Fenwick", "May 3, 2018")
    _sections(w, text, sections=2, paragraphs=2, subsections=1)
    w.section_heading(text.title())
    w.paragraph(text.paragraph(2, 3))
    w.tex("\\begin{itemize}\n")
    for _ in range(4):
        item = text.sentence(6, 16)
        w.tex("\\item %s\n" % item)
        w.line("• " + item)
    w.tex("\\end{itemize}\n\n")
    w.paragraph(text.paragraph(2, 4))
    return LatexDocument("dvips_article", w, engine="latex")


ALL = [
    article_prose, narrow_hyphenation, long_paragraphs, book_toc, scrbook_toc, article_toc,
    two_columns, tables, footnotes, running_heads, lists, small_caps, inline_math,
    german_t1, german_ot1, french, rotated_box, dvips_article,
]

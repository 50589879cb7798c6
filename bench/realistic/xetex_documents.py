"""XeLaTeX documents of the corpus (names xetex_*): OpenType fonts through fontspec,
HarfBuzz's shaping, Arabic through babel or through polyglossia. They are written and typeset as the pdfTeX
documents are (latex_documents.LatexWriter, typeset), and their known text follows the
same conventions; Arabic is in logical order.
"""

import random

from latex_documents import LatexDocument, LatexWriter, _sections
from text_source import TextSource, script_paragraph

# Linux Libertine with its ligatures and kerning; Arabic in Amiri.
_PREAMBLE = """\\documentclass[11pt,a4paper]{article}
\\usepackage{fontspec}
\\setmainfont{Linux Libertine O}
\\setsansfont{Linux Biolinum O}
%s
"""

_ARABIC = """\\usepackage[bidi=default]{babel}
\\babelprovide[import,main]{english}
\\babelprovide[import]{arabic}
\\babelfont[arabic]{rm}[Scale=1.1]{Amiri}
"""


def prose():
    """Justified prose with hyphenation under a title block and numbered sections."""
    text = TextSource(601)
    w = LatexWriter(_PREAMBLE % "")
    w.title_block(text.title(3, 6), "Cornelius Ashdown", "October 9, 2022")
    _sections(w, text, sections=3, paragraphs=3, subsections=1)
    return LatexDocument("xetex_prose", w, engine="xelatex")


def arabic():
    """Arabic paragraphs, right to left, between English ones."""
    text = TextSource(602)
    rng = random.Random(602)
    w = LatexWriter(_PREAMBLE % _ARABIC)
    w.section_heading(text.title())
    w.paragraph(text.paragraph(2, 3))
    for _ in range(3):
        paragraph = script_paragraph(rng, "ar", rng.randint(3, 6))
        w.paragraph(paragraph, "\\begin{otherlanguage}{arabic}\n%s\n\\end{otherlanguage}"
                    % paragraph)
    w.paragraph(text.paragraph(2, 3))
    return LatexDocument("xetex_arabic", w, engine="xelatex")


_POLYGLOSSIA = """\\documentclass[11pt,a4paper]{article}
\\usepackage{polyglossia}
\\setdefaultlanguage{english}
\\setotherlanguage{arabic}
\\newfontfamily\\arabicfont[Script=Arabic]{Noto Naskh Arabic}
"""

# Words whose lam and alef the font joins into one ligature (with hamza or madda above
# the alef, or plain): "the children", "the fathers", "the trees", "three".
LAM_ALEF_WORDS = ["الأطفال", "الآباء", "الأشجار", "ثلاث"]


def naskh():
    """Arabic paragraphs in Noto Naskh Arabic through polyglossia, each holding words
    with lam-alef ligatures, between English ones."""
    text = TextSource(603)
    rng = random.Random(603)
    w = LatexWriter(_POLYGLOSSIA)
    w.section_heading(text.title())
    w.paragraph(text.paragraph(2, 3))
    for _ in range(3):
        words = script_paragraph(rng, "ar", rng.randint(3, 5)).split(" ")
        for word in LAM_ALEF_WORDS:
            words.insert(rng.randint(1, len(words) - 1), word)
        paragraph = " ".join(words)
        w.paragraph(paragraph, "\\begin{Arabic}\n%s\n\\end{Arabic}" % paragraph)
    w.paragraph(text.paragraph(2, 3))
    return LatexDocument("xetex_naskh", w, engine="xelatex")


ALL = [prose, arabic, naskh]

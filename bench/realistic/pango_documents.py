"""Documents drawn by Pango and cairo with pango-view (names pango_*), each with its
known text.

pango-view lays out a text file as one page, as tall as the text, wrapping each line of
the file as a paragraph to the given width and justifying it; each paragraph takes the
direction of its first strong letter, so Hebrew and Arabic paragraphs run right to left
between English ones. The known text is one line per paragraph, in logical order.
"""

import os
import random
import subprocess

from text_source import TextSource, script_paragraph_with_numbers


class PangoDocument:
    def __init__(self, name, paragraphs, font):
        self.name = name
        self.truth = paragraphs
        # An empty line between paragraphs sets them apart on the page.
        self.source = "\n\n".join(paragraphs) + "\n"
        self.font = font

    def write_pdf(self, work):
        """Draws the text to work/NAME.pdf and returns its path."""
        os.makedirs(work, exist_ok=True)
        base = os.path.join(work, self.name)
        with open(base + ".txt", "w", encoding="utf-8") as f:
            f.write(self.source)
        result = subprocess.run(
            ["pango-view", "--no-display", "--font=" + self.font, "--width=440",
             "--wrap=word", "--justify", "--margin=60", "--output=" + base + ".pdf",
             base + ".txt"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if result.returncode != 0 or not os.path.exists(base + ".pdf"):
            raise RuntimeError("pango-view failed on %s:\n%s"
                               % (self.name, result.stdout.decode("utf-8", "replace")))
        return base + ".pdf"


def _script(name, seed, language, font):
    """Paragraphs in Hebrew or Arabic, with numbers and punctuation, between English."""
    text = TextSource(seed)
    rng = random.Random(seed)
    paragraphs = [text.paragraph(2, 3)]
    paragraphs += [script_paragraph_with_numbers(rng, language, rng.randint(3, 5))
                   for _ in range(3)]
    paragraphs.append(text.paragraph(2, 3))
    return PangoDocument(name, paragraphs, font)


# --- The documents -------------------------------------------------------------------


def prose():
    text = TextSource(501)
    return PangoDocument("pango_prose", [text.paragraph() for _ in range(6)],
                         "DejaVu Serif 11")


def arabic():
    return _script("pango_arabic", 502, "ar", "Amiri 13")


def hebrew():
    return _script("pango_hebrew", 503, "he", "DejaVu Sans 11")


ALL = [prose, arabic, hebrew]

"""Scanned pages with a recognised text layer (names ocrmypdf_*, tesseract_*), each with
its known text.

A page of known text is typeset by pdfTeX, drawn at 300 dots per inch in grey by
pdftoppm and given the look of a scan by ImageMagick (a slight skew and some noise, from
a fixed seed); the picture is then made into a PDF by OCRmyPDF (its defaults: Tesseract
in English, a PDF/A whose invisible text lies over the picture) or by Tesseract's own
PDF output (`tesseract IMAGE BASE pdf`). The known text is the text of the typeset page,
one heading or paragraph per line: what the recogniser misreads is lost to every tool
alike.
"""

import printed
from text_source import TextSource

_LATEX = """\\documentclass[12pt,a4paper]{article}
\\usepackage[T1]{fontenc}
\\usepackage{lmodern}
\\usepackage[margin=2.5cm]{geometry}
\\pagestyle{empty}
\\begin{document}
%s
\\end{document}
"""


def _page(seed):
    """The LaTeX source of a page: a heading and paragraphs; and its known text."""
    text = TextSource(seed)
    heading = text.title(3, 5)
    paragraphs = [text.paragraph(3, 4) for _ in range(4)]
    body = "\\section*{%s}\n\n%s\n" % (heading, "\n\n".join(paragraphs))
    return _LATEX % body, [heading] + paragraphs


def _scan(work, name, seed):
    """Typesets NAME-typeset.tex and turns its page into the picture NAME-scan.png."""
    printed.run(["pdflatex", "-interaction=nonstopmode", "-halt-on-error",
                 name + "-typeset.tex"], work, program="pdflatex")
    printed.run(["pdftoppm", "-r", "300", "-gray", "-png", "-singlefile", name + "-typeset.pdf",
                 name + "-page"], work, program="pdftoppm")
    # /usr/bin/convert: ImageMagick's own, whatever else is first on the PATH.
    printed.run(["/usr/bin/convert", name + "-page.png", "-seed", str(seed), "-background",
                 "white", "-rotate", "0.4", "-attenuate", "0.5", "+noise", "Gaussian",
                 "-colorspace", "Gray", "-depth", "8", "-units", "PixelsPerInch", "-density",
                 "300", name + "-scan.png"], work, program="convert")


def _make_ocrmypdf(seed):
    def make(work, name):
        _scan(work, name, seed)
        printed.run(["ocrmypdf", "--quiet", "--jobs", "1", "-l", "eng", "--image-dpi", "300",
                     name + "-scan.png", name + ".pdf"], work, program="ocrmypdf")
    return make


def _make_tesseract(seed):
    def make(work, name):
        _scan(work, name, seed)
        printed.run(["tesseract", name + "-scan.png", name, "-l", "eng", "pdf"], work,
                    program="tesseract")
    return make


def ocrmypdf_page():
    source, truth = _page(2101)
    return printed.Document("ocrmypdf_page", truth, {"ocrmypdf_page-typeset.tex": source},
                            _make_ocrmypdf(2101))


def tesseract_page():
    source, truth = _page(2102)
    return printed.Document("tesseract_page", truth, {"tesseract_page-typeset.tex": source},
                            _make_tesseract(2102))


ALL = [ocrmypdf_page, tesseract_page]

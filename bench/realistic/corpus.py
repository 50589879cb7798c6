#!/usr/bin/env python3
"""Writes the corpus of realistic documents: NAME.pdf and NAME.txt (its known text) for
every document of the producers' modules beside this script (make_corpus.sh lists them),
into OUTDIR.

usage: corpus.py OUTDIR [NAME...]

A NAME is a document's name or its producer's prefix (tex, lo, chrome, mutool...): with
NAMEs, only those documents are written. The sources and the producers' logs stay in
OUTDIR/src. The file OUTDIR/corpus.list, written last, names the documents, one a line:
its presence tells that the corpus is complete. The TeX runs and the other producers run
in parallel, one process per core, beside one headless LibreOffice that converts all
flat ODF files at once.
"""

import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

# The modules beside this script are imported without leaving compiled copies in
# the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import context_documents  # noqa: E402
import fo_documents  # noqa: E402
import fpdf_documents  # noqa: E402
import gnumeric_documents  # noqa: E402
import groff_documents  # noqa: E402
import abiword_documents  # noqa: E402
import chart_documents  # noqa: E402
import html_documents  # noqa: E402
import js_documents  # noqa: E402
import latex_documents  # noqa: E402
import mutool_documents  # noqa: E402
import office_apps_documents  # noqa: E402
import office_documents  # noqa: E402
import pango_documents  # noqa: E402
import scan_documents  # noqa: E402
import scribus_documents  # noqa: E402
import svg_documents  # noqa: E402
import text_documents  # noqa: E402
import xetex_documents  # noqa: E402

# The modules whose documents print themselves (write_pdf), one job each; a module with
# prepare() has it run once first when any of its documents is written.
PRINTED_MODULES = [html_documents, groff_documents, pango_documents, mutool_documents,
                   js_documents, chart_documents, fo_documents,
                   svg_documents, context_documents, abiword_documents,
                   gnumeric_documents, fpdf_documents, scan_documents,
                   text_documents, scribus_documents]

def build_latex(document, src_dir, out_dir):
    """Typesets one LaTeX document and writes its PDF and known text."""
    work = os.path.join(src_dir, document.name)
    pdf, truth = latex_documents.typeset(document, work)
    shutil.copyfile(pdf, os.path.join(out_dir, document.name + ".pdf"))
    _write_truth(out_dir, document.name, truth)


def build_printed(document, src_dir, out_dir):
    """Writes one document that prints itself (Chromium, WeasyPrint, groff, pango-view)
    and its known text."""
    pdf = document.write_pdf(os.path.join(src_dir, document.name))
    shutil.copyfile(pdf, os.path.join(out_dir, document.name + ".pdf"))
    _write_truth(out_dir, document.name, document.truth)


def build_office(documents, src_dir, out_dir):
    """Converts all flat ODF documents (.fodt, and the .fodp, .fods and .fodg of the
    other applications) with one headless LibreOffice."""
    work = os.path.join(src_dir, "office")
    os.makedirs(work, exist_ok=True)
    sources = []
    for document in documents:
        path = os.path.join(work, document.name + "." + getattr(document, "extension", "fodt"))
        with open(path, "w", encoding="utf-8") as f:
            f.write(document.source)
        sources.append(path)
    # A profile of its own, so that a running LibreOffice or the user's settings play
    # no part.
    profile = tempfile.mkdtemp(prefix="corpus-lo-profile-")
    try:
        result = subprocess.run(
            ["soffice", "--headless", "--norestore", "--nolockcheck",
             "-env:UserInstallation=file://" + profile,
             "--convert-to", "pdf", "--outdir", work] + sources,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    for document in documents:
        pdf = os.path.join(work, document.name + ".pdf")
        if not os.path.exists(pdf):
            raise RuntimeError("LibreOffice wrote no %s:\n%s"
                               % (pdf, result.stdout.decode("utf-8", "replace")[-3000:]))
        shutil.move(pdf, os.path.join(out_dir, document.name + ".pdf"))
        _write_truth(out_dir, document.name, document.truth)


def _write_truth(out_dir, name, lines):
    with open(os.path.join(out_dir, name + ".txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main(argv):
    if not argv or argv[0] in ("-h", "--help"):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    out_dir = os.path.abspath(argv[0])
    wanted = set(argv[1:])
    src_dir = os.path.join(out_dir, "src")
    os.makedirs(src_dir, exist_ok=True)
    list_path = os.path.join(out_dir, "corpus.list")
    if os.path.exists(list_path):
        os.remove(list_path)

    def chosen(makers):
        documents = [make() for make in makers]
        return [d for d in documents
                if not wanted or d.name in wanted or d.name.split("_")[0] in wanted]

    latex = chosen(latex_documents.ALL + xetex_documents.ALL)
    office = chosen(office_documents.ALL + office_apps_documents.ALL)
    printed = []
    for module in PRINTED_MODULES:
        documents = chosen(module.ALL)
        if documents and hasattr(module, "prepare"):
            module.prepare()
        printed += documents

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        jobs = [pool.submit(build_office, office, src_dir, out_dir)] if office else []
        jobs += [pool.submit(build_latex, d, src_dir, out_dir) for d in latex]
        jobs += [pool.submit(build_printed, d, src_dir, out_dir) for d in printed]
        failures = [job.exception() for job in jobs if job.exception()]
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        return 1

    names = sorted(d.name for d in latex + office + printed)
    with open(list_path, "w", encoding="utf-8") as f:
        f.write("\n".join(names) + "\n")
    print("%d documents in %s" % (len(names), out_dir))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

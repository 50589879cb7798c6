"""What the producers that are run one document at a time share: a document written as
source files and turned into NAME.pdf by a function of the producer's, and the running of
the producers' programs.
"""

import os
import subprocess

# Dates that some producers print or store (TeX, Ghostscript, a2ps...) are fixed, so that
# the same command writes the same documents where the producer allows it.
ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1600000000", FORCE_SOURCE_DATE="1",
                   # No display: Qt programs draw offscreen, and none waits for one.
                   QT_QPA_PLATFORM="offscreen", OMP_THREAD_LIMIT="1", LC_ALL="C.UTF-8")
ENVIRONMENT.pop("DISPLAY", None)


class Document:
    """A document of the corpus: its name, its known text (a list of lines), its sources
    (file name to text or bytes) and make(work, name), which writes work/NAME.pdf from
    the sources written into the folder work."""

    def __init__(self, name, truth, sources, make):
        self.name = name
        self.truth = truth
        self.sources = sources
        self.make = make

    def write_pdf(self, work):
        """Writes the sources into work, makes the PDF and returns its path."""
        os.makedirs(work, exist_ok=True)
        for filename, content in self.sources.items():
            mode = "wb" if isinstance(content, bytes) else "w"
            with open(os.path.join(work, filename), mode,
                      **({} if isinstance(content, bytes) else {"encoding": "utf-8"})) as f:
                f.write(content)
        self.make(work, self.name)
        pdf = os.path.join(work, self.name + ".pdf")
        if not os.path.exists(pdf):
            raise RuntimeError("no PDF written for %s" % self.name)
        return pdf


def run(command, cwd, program=None, stdout=None, env=None, timeout=600):
    """Runs a producer's command in the folder cwd; a failure raises with its output.
    With stdout (a file name in cwd), the command's standard output goes there."""
    program = program or os.path.basename(command[0])
    log_path = os.path.join(cwd, "%s.log" % program)
    with open(log_path, "ab") as log:
        out = open(os.path.join(cwd, stdout), "wb") if stdout else log
        try:
            result = subprocess.run(command, cwd=cwd, env=env or ENVIRONMENT,
                                    stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=log if stdout else subprocess.STDOUT,
                                    timeout=timeout)
        finally:
            if stdout:
                out.close()
    if result.returncode != 0:
        with open(log_path, "rb") as log:
            text = log.read().decode("utf-8", "replace")
        raise RuntimeError("%s failed (exit %d) in %s:\n%s"
                           % (program, result.returncode, cwd, text[-3000:]))

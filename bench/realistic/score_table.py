#!/usr/bin/env python3
"""Prints the Markdown table of word similarities for compare.sh.

usage: score_table.py CORPUS_DIR OUTPUTS_DIR [--details] [--by-producer] TOOL=LABEL...

For every document named in CORPUS_DIR/corpus.list and every TOOL, scores
OUTPUTS_DIR/TOOL/NAME.txt against CORPUS_DIR/NAME.txt (a missing output scores as
empty). One row per document, then the mean, the mean with line-end hyphen splits counted as
the words they split (word_similarity's similarity_hyphens_read), then the totals of
joined words, split words and line-end hyphen splits per tool. With --by-producer, a
second table gives both means for each producer, the prefix of the documents' names
("tex", "lo", "chrome"...). With --details, each tool's joined and split words per
document follow the tables.
"""

import os
import sys

# The modules beside this script are imported without leaving compiled copies in
# the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import word_similarity  # noqa: E402


def _read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def main(argv):
    details = "--details" in argv
    by_producer = "--by-producer" in argv
    args = [a for a in argv if a not in ("--details", "--by-producer")]
    if len(args) < 3 or any("=" not in a for a in args[2:]):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    corpus, outputs = args[0], args[1]
    tools = [a.split("=", 1) for a in args[2:]]
    with open(os.path.join(corpus, "corpus.list"), encoding="utf-8") as f:
        names = [line.strip() for line in f if line.strip()]

    results = {}  # (name, tool) -> score dict
    for name in names:
        truth = _read(os.path.join(corpus, name + ".txt"))
        for tool, _ in tools:
            output = _read(os.path.join(outputs, tool, name + ".txt"))
            results[name, tool] = word_similarity.score(truth, output)

    print("| document | " + " | ".join(label for _, label in tools) + " |")
    print("|---|" + "---:|" * len(tools))
    for name in names:
        print("| %s | " % name
              + " | ".join("%.4f" % results[name, t]["similarity"] for t, _ in tools) + " |")
    means = [sum(results[n, t]["similarity"] for n in names) / len(names) for t, _ in tools]
    print("| **mean** | " + " | ".join("**%.4f**" % m for m in means) + " |")
    read = [sum(results[n, t]["similarity_hyphens_read"] for n in names) / len(names)
            for t, _ in tools]
    print("| mean, line-end hyphen splits read as words | "
          + " | ".join("%.4f" % m for m in read) + " |")
    for label, key in (("joined words (total)", "joined"), ("split words (total)", "split"),
                       ("line-end hyphen splits (total)", "hyphen_splits")):
        print("| %s | " % label
              + " | ".join(str(sum(results[n, t][key] for n in names)) for t, _ in tools) + " |")

    if by_producer:
        _producer_table(names, tools, results)

    if details:
        for tool, label in tools:
            print("\n%s:" % label)
            for name in names:
                r = results[name, tool]
                if r["joined"] or r["split"]:
                    print("- %s: joined %s; split %s" % (
                        name, ", ".join(r["joined_words"][:8]) or "none",
                        ", ".join("'%s'" % w for w in r["split_words"][:8]) or "none"))
    return 0


def _producer_table(names, tools, results):
    """Each producer's mean and mean with line-end hyphen splits read, per tool."""
    producers = {}
    for name in names:
        producers.setdefault(name.split("_")[0], []).append(name)
    print("\n| producer | documents | "
          + " | ".join("%s | %s, hyphen splits read" % (label, label) for _, label in tools)
          + " |")
    print("|---|---:|" + "---:|---:|" * len(tools))
    for producer, members in sorted(producers.items()):
        cells = []
        for tool, _ in tools:
            for key in ("similarity", "similarity_hyphens_read"):
                cells.append("%.4f" % (sum(results[n, tool][key] for n in members)
                                       / len(members)))
        print("| %s | %d | %s |" % (producer, len(members), " | ".join(cells)))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

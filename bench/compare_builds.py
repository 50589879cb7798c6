#!/usr/bin/env python3
"""Times two builds of quillmere-convert against each other on the same PDFs.

Runs BUILD_A's and BUILD_B's converter in turn (A B A B ...), each writing into an
emptied folder of its own, and prints the median wall time of each per PDF and B's
time as a fraction of A's, and the same for CPU time (user and system time of the
converter and its readers). For before-and-after figures of a change on a noisy machine:
both builds see the same load, and CPU time varies less with it than wall time.

usage: bench/compare_builds.py BUILD_A BUILD_B RUNS PDF... [-- OPTION...]

OPTIONs after "--" are given to both converters (for example --readers 1).
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def usage():
    print(__doc__.strip(), file=sys.stderr)
    sys.exit(2)


def main(argv):
    if "--" in argv:
        split = argv.index("--")
        argv, options = argv[:split], argv[split + 1:]
    else:
        options = []
    if len(argv) < 4 or not argv[2].isdigit() or int(argv[2]) < 1:
        usage()
    builds, runs, pdfs = argv[:2], int(argv[2]), argv[3:]
    programs = [os.path.join(build, "bin", "quillmere-convert") for build in builds]
    with tempfile.TemporaryDirectory(prefix="quillmere-compare-builds.") as work:
        print("| PDF | A wall (s) | B wall (s) | B / A | A CPU (s) | B CPU (s) | B / A |")
        print("|---|---:|---:|---:|---:|---:|---:|")
        for pdf in pdfs:
            times = [[], []]
            cpu = [[], []]
            for _ in range(runs):
                for which, program in enumerate(programs):
                    out = os.path.join(work, str(which))
                    shutil.rmtree(out, ignore_errors=True)
                    os.makedirs(out)
                    before = resource.getrusage(resource.RUSAGE_CHILDREN)
                    start = time.perf_counter()
                    subprocess.run([program, *options, "-o", out, pdf], check=True,
                                   stdout=subprocess.DEVNULL)
                    times[which].append(time.perf_counter() - start)
                    after = resource.getrusage(resource.RUSAGE_CHILDREN)
                    cpu[which].append(after.ru_utime - before.ru_utime +
                                      after.ru_stime - before.ru_stime)
            a, b = (statistics.median(t) for t in times)
            ca, cb = (statistics.median(t) for t in cpu)
            print(f"| {os.path.basename(pdf)} | {a:.3f} | {b:.3f} | {b / a:.3f} "
                  f"| {ca:.3f} | {cb:.3f} | {cb / ca:.3f} |")


if __name__ == "__main__":
    main(sys.argv[1:])

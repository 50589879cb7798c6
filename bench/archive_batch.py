#!/usr/bin/env python3
"""Measures quillmere-convert on archive-sized batches of one-page PDFs.

usage: bench/archive_batch.py BUILD_DIR WORK_DIR [--sizes N,N,...] [--resume N] [--jobs J]

For each size (default 1000,1000000) it makes N one-page PDFs under WORK_DIR (hard links
of one PDF, 50,000 to a folder), a list of their names, and converts them with
`--files-from LIST` into an empty folder, and prints the wall time, the time per file and
the converter's own peak memory (its VmHWM, read from /proc while it runs: the readers
are processes of their own and not counted). With --resume N (default 20000) it converts
N files whole, then again from nothing stopped (SIGINT) once half of them are reported in
its --report, then resumed with --skip-up-to-date, and prints what the resumed run cost
against the whole one. Prints a Markdown table. Needs some 4 KB of disk per file for the
documents; WORK_DIR is left for a look and may be removed afterwards.
"""
import os
import shutil
import signal
import subprocess
import sys
import time


def usage():
    print(__doc__.strip(), file=sys.stderr)
    sys.exit(2)


def make_pdfs(root, work, count):
    folder = os.path.join(work, "in-%d" % count)
    listing = os.path.join(work, "list-%d.txt" % count)
    if os.path.exists(listing):
        return listing
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    source_dir = os.path.join(work, "source")
    if not os.path.exists(os.path.join(source_dir, "page-001.pdf")):
        subprocess.run([sys.executable, os.path.join(root, "bench", "make_page_pdfs.py"), "1",
                        source_dir], check=True, stdout=subprocess.DEVNULL)
    with open(listing + ".part", "w") as names:
        for group in range((count + 49999) // 50000):
            group_dir = os.path.join(folder, "%03d" % group)
            os.makedirs(group_dir)
            original = os.path.join(group_dir, "original.pdf")
            shutil.copyfile(os.path.join(source_dir, "page-001.pdf"), original)
            for i in range(group * 50000, min(count, (group + 1) * 50000)):
                name = os.path.join(group_dir, "p%07d.pdf" % i)
                os.link(original, name)
                names.write(name + "\n")
            os.remove(original)
    os.rename(listing + ".part", listing)
    return listing


def peak_of(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        return None
    return None


def run(converter, listing, out, extra, stop_at=None, report=None):
    """Runs the converter; returns (wall seconds, peak MiB, exit status)."""
    shutil.rmtree(out, ignore_errors=True) if extra.get("fresh", True) else None
    os.makedirs(out, exist_ok=True)
    argv = [converter, "--no-progress", "-o", out, "--files-from", listing] + extra.get("args", [])
    if report:
        argv += ["--report", report]
    start = time.monotonic()
    process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0.0
    stopped = False
    while process.poll() is None:
        reading = peak_of(process.pid)
        if reading is not None:
            peak = max(peak, reading)
        if stop_at and not stopped and report and os.path.exists(report):
            with open(report, "rb") as lines:
                if lines.read().count(b"\n") >= stop_at:
                    process.send_signal(signal.SIGINT)
                    stopped = True
        time.sleep(0.01)
    return time.monotonic() - start, peak, process.returncode


def main(argv):
    if len(argv) < 2:
        usage()
    build, work = argv[0], os.path.abspath(argv[1])
    sizes, resume, jobs = [1000, 1000000], 20000, None
    rest = argv[2:]
    while rest:
        if rest[0] == "--sizes" and len(rest) > 1:
            sizes = [int(n) for n in rest[1].split(",")]
        elif rest[0] == "--resume" and len(rest) > 1:
            resume = int(rest[1])
        elif rest[0] == "--jobs" and len(rest) > 1:
            jobs = rest[1]
        else:
            usage()
        rest = rest[2:]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    converter = os.path.join(build, "bin", "quillmere-convert")
    os.makedirs(work, exist_ok=True)
    args = ["-j", jobs] if jobs else []
    print("| files | wall (s) | per file (ms) | converter's peak (MiB) |")
    print("|---:|---:|---:|---:|")
    for count in sizes:
        listing = make_pdfs(root, work, count)
        out = os.path.join(work, "out-%d" % count)
        wall, peak, status = run(converter, listing, out, {"args": args})
        print("| %d | %.1f | %.3f | %.1f |%s" % (count, wall, 1000 * wall / count, peak,
                                               "" if status == 0 else " exit %d" % status))
        sys.stdout.flush()
        shutil.rmtree(out, ignore_errors=True)
    if resume:
        listing = make_pdfs(root, work, resume)
        out = os.path.join(work, "out-resume")
        whole, _, _ = run(converter, listing, out, {"args": args})
        report = os.path.join(work, "resume-report.jsonl")
        first, _, _ = run(converter, listing, out, {"args": args}, stop_at=resume // 2,
                          report=report)
        again, _, status = run(converter, listing, out,
                               {"args": args + ["--skip-up-to-date"], "fresh": False})
        print()
        print("| %d files | whole run (s) | stopped at half (s) | resumed (s) | resumed / whole |"
              % resume)
        print("|---|---:|---:|---:|---:|")
        print("| | %.1f | %.1f | %.1f | %.2f |%s" % (whole, first, again, again / whole,
                                                   "" if status == 0 else " exit %d" % status))
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1:])

#!/usr/bin/env python3
"""Runs a command and measures it together with every process it starts.

usage: process_tree_sampler.py [--interval MS] [--output FILE] [--] COMMAND [ARG...]

While the command runs, the resident set sizes (RSS) of the command and of all its
descendants are read from /proc every MS milliseconds (default 5) and summed; the
largest sum is the peak memory of the whole tree. When the command ends, one line is
written to standard error (or to FILE, replacing it):

    wall_s=1.234 cpu_s=2.345 user_s=2.100 sys_s=0.245 peak_rss_mib=56.7
    largest_process_mib=40.1 samples=240 processes=3 lingering=0 exit_status=0

(on one line). wall_s runs from just before the command is started until it has ended.
cpu_s is user plus system time of the command and of every descendant that was waited
for, by its parent or by this script: the kernel adds a child's times to its parent's
when the parent waits for it, so a tree whose parents wait for their children is counted
whole. This script becomes the subreaper of the tree, so that descendants left behind by
an exiting parent are handed to it rather than to init; those that have ended when the
command ends are waited for and counted, and those still running are left alone and
counted in lingering (their CPU time is then missing).

peak_rss_mib is the largest summed RSS seen in any sample; largest_process_mib is the
largest RSS of any one process in any sample. Pages shared between processes
(libraries, shared memory) count once per process, as RSS does. A peak shorter than
the interval, or a process that lives less than one interval, can be missed. (The
kernel's own per-process high-water mark, ru_maxrss, is not used: a child keeps the
high-water mark of the process it was forked from, here the Python interpreter.)

The command's standard streams are those of this script. The exit status is the
command's, or 128 plus the number of the signal that ended it.

Only Linux is supported: processes are found by reading the parent of every new entry
in /proc (looked for only when /proc/loadavg shows that a process id was handed out),
and each process's RSS is read from its /proc/PID/statm, kept open. Sampling every 5 ms
costs this script a few per cent of one core.
"""

import argparse
import ctypes
import os
import subprocess
import sys
import threading
import time

PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")
PR_SET_CHILD_SUBREAPER = 36
MIB = 1024.0 * 1024.0


def become_subreaper():
    """Makes orphaned descendants children of this process; returns whether it worked."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        return libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0
    except (OSError, AttributeError):
        return False


def parent_of(pid):
    """The parent process id of pid, or None when it is gone."""
    try:
        with open("/proc/%d/stat" % pid, "rb") as f:
            data = f.read()
    except OSError:
        return None
    # The command name in parentheses may hold spaces and parentheses: skip past the
    # last closing one, then come the state and the parent id.
    fields = data[data.rfind(b")") + 2:].split()
    return int(fields[1]) if len(fields) > 1 else None


class TreeSampler:
    """Follows the descendants of one process and records the peak of their summed RSS."""

    def __init__(self, root, interval):
        self.root = root  # this script: every descendant of it belongs to the tree
        self.interval = interval
        self.members = {}  # pid -> open file descriptor of /proc/PID/statm
        self.outsiders = set()  # pids seen that are not in the tree
        # The last field of /proc/loadavg is the last process id handed out: while it
        # stays the same, no process has been started and /proc need not be listed.
        self.loadavg = os.open("/proc/loadavg", os.O_RDONLY)
        self.last_pid = None
        self.peak_bytes = 0
        self.largest_bytes = 0
        self.samples = 0
        self.seen = 0
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)

    def adopt(self, pid):
        try:
            self.members[pid] = os.open("/proc/%d/statm" % pid, os.O_RDONLY)
            self.seen += 1
        except OSError:
            pass  # ended before it could be opened

    def discover(self):
        """Adds the processes started since the last look and forgets those gone."""
        last_pid = os.pread(self.loadavg, 128, 0).split()[-1]
        if last_pid == self.last_pid:
            return
        self.last_pid = last_pid
        listed = {int(name) for name in os.listdir("/proc") if name.isdigit()}
        for pid in [p for p in self.members if p not in listed]:
            os.close(self.members.pop(pid))
        self.outsiders &= listed
        fresh = listed - self.outsiders - self.members.keys()
        fresh.discard(self.root)
        parents = {}
        for pid in fresh:
            parent = parent_of(pid)
            if parent is not None:
                parents[pid] = parent
        # A new process may be the child of another new one: repeat until nothing moves.
        changed = True
        while changed:
            changed = False
            for pid, parent in list(parents.items()):
                if parent == self.root or parent in self.members:
                    self.adopt(pid)
                    del parents[pid]
                    changed = True
        self.outsiders.update(parents)

    def sample(self):
        self.discover()
        total = 0
        for pid, fd in list(self.members.items()):
            try:
                fields = os.pread(fd, 128, 0).split()
            except OSError:  # ended and waited for
                os.close(self.members.pop(pid))
                continue
            if len(fields) > 1:
                resident = int(fields[1]) * PAGE_SIZE
                total += resident
                self.largest_bytes = max(self.largest_bytes, resident)
        self.peak_bytes = max(self.peak_bytes, total)
        self.samples += 1

    def run(self):
        deadline = time.monotonic()
        while not self.stop.is_set():
            self.sample()
            deadline += self.interval
            delay = deadline - time.monotonic()
            if delay < 0:  # fell behind: start counting again from now
                deadline = time.monotonic()
                delay = 0
            self.stop.wait(delay)

    def finish(self):
        self.stop.set()
        self.thread.join()
        for fd in self.members.values():
            os.close(fd)
        self.members.clear()
        os.close(self.loadavg)


def reap_orphans(usages):
    """Waits for the adopted descendants that have ended, adding their resource usage to
    usages; returns how many still run."""
    while True:
        try:
            pid, _, usage = os.wait4(-1, os.WNOHANG)
        except ChildProcessError:
            return 0
        if pid == 0:
            break
        usages.append(usage)
    # Children of this script that are still running.
    return sum(1 for name in os.listdir("/proc")
               if name.isdigit() and parent_of(int(name)) == os.getpid())


def main():
    parser = argparse.ArgumentParser(
        usage="%(prog)s [--interval MS] [--output FILE] [--] COMMAND [ARG...]",
        description="Runs COMMAND and reports wall time, CPU time and peak summed RSS "
                    "of its whole process tree.")
    parser.add_argument("--interval", type=float, default=5.0, metavar="MS",
                        help="milliseconds between RSS samples (default 5)")
    parser.add_argument("--output", metavar="FILE",
                        help="write the report to FILE instead of standard error")
    parser.add_argument("command", nargs=argparse.REMAINDER, metavar="COMMAND [ARG...]")
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")
    if args.interval <= 0:
        parser.error("the interval must be positive")

    become_subreaper()
    sampler = TreeSampler(os.getpid(), args.interval / 1000.0)
    start = time.perf_counter()
    try:
        child = subprocess.Popen(command)
    except OSError as error:
        sys.exit("cannot run %s: %s" % (command[0], error))
    sampler.adopt(child.pid)
    sampler.thread.start()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)  # already waited for
    # Each wait gives the times of the process and of the descendants it waited for.
    # (RUSAGE_CHILDREN would also hold children of whatever ran before an exec into
    # this script, such as a launcher script.)
    usages = [usage]
    lingering = reap_orphans(usages)
    sampler.finish()

    user = sum(u.ru_utime for u in usages)
    system = sum(u.ru_stime for u in usages)
    exit_status = os.WEXITSTATUS(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status)
    report = ("wall_s=%.4f cpu_s=%.4f user_s=%.4f sys_s=%.4f peak_rss_mib=%.1f "
              "largest_process_mib=%.1f samples=%d processes=%d lingering=%d "
              "exit_status=%d\n"
              % (wall, user + system, user, system, sampler.peak_bytes / MIB,
                 sampler.largest_bytes / MIB, sampler.samples, sampler.seen, lingering,
                 exit_status))
    if args.output:
        with open(args.output, "w") as f:
            f.write(report)
    else:
        sys.stderr.write(report)
    sys.exit(exit_status)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Benchmark of one vorka run: start-up is the whole cost.

Builds the release binary and a minimal statically linked C program that
makes the same system calls (the floor), then measures and prints, goal by
goal:

  - wall time per run against the floor, interleaved A B A B (median ratio)
  - wall time per run against `file -b` on the same file
  - instructions of a whole run (callgrind, small fixed environment) for the
    usage panel, a verdict, the missing-file line and the error report
  - peak resident memory
  - a 4 GB sparse file against a 45-byte one
  - the cost of the name check against the name's length
  - the system calls of a verdict run, each with the reason it is there
  - with --baseline OTHER: wall time and instructions of a verdict against
    another vorka binary (an older build, or one built with other flags)

Uses the compiler, CMake, valgrind and strace; Python's standard library
only. `--quick` runs one short round of everything (for CI) and never fails
on a figure, as short timings are noise.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from common import ROOT, build_c, report, run

FIXED_ENV = {"PATH": "/usr/bin:/bin"}

# Why each system call of a verdict run is there: (call, what its arguments
# hold, reason), the first matching row decides.
SYSCALL_REASONS = [
    ("execve", "", "starts the program"),
    ("brk", "", "C library start-up: the heap"),
    ("arch_prctl", "", "C library start-up: the thread pointer"),
    ("set_tid_address", "", "C library start-up: the thread"),
    ("set_robust_list", "", "C library start-up: the thread"),
    ("rseq", "", "C library start-up: the thread"),
    ("prlimit64", "", "C library start-up: the stack limit"),
    ("readlink", "", "C library start-up of a static binary: its own path"),
    ("getrandom", "", "C library start-up: the random seed of the stack guard"),
    ("mprotect", "", "C library start-up: relocated data made read-only"),
    ("ioctl", "TIOCGWINSZ", "standard output: a terminal or not, and its width"),
    ("openat", "/dev/tty", "output is redirected: the controlling terminal's width"),
    ("openat", "", "the named file, for reading only and without waiting (O_NONBLOCK)"),
    ("getcwd", "", "the name check of a relative name starts from the current directory"),
    ("read", "", "the 45 bytes of the header, in one read"),
    ("rt_sigaction", "SIGPIPE", "SIGPIPE ignored: a reader that went away cannot change "
     "the exit status"),
    ("rt_sigaction", "SIGXFSZ", "SIGXFSZ ignored: a file size limit on the output cannot "
     "change the exit status"),
    ("write", "", "the whole verdict, in one write"),
    ("exit_group", "", "ends the process with the verdict's status; the kernel closes the file"),
]


def syscall_reason(name, arguments):
    for call, holds, reason in SYSCALL_REASONS:
        if call == name and holds in arguments:
            return reason
    return "?"


def build(build_dir):
    env = dict(os.environ)
    env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 2))
    run(["cmake", "--workflow", "--preset", "release"], cwd=ROOT, env=env,
        stdout=subprocess.DEVNULL)
    vorka = os.path.join(ROOT, "build", "release", "vorka")
    floor = build_c("floor.c", os.path.join(build_dir, "floor"))
    peak = build_c("peak_rss.c", os.path.join(build_dir, "peak_rss"))
    return vorka, floor, peak


def peak_rss(peak, command, cwd):
    """Peak resident memory of command in KiB."""
    result = subprocess.run([peak] + command, cwd=cwd, env=FIXED_ENV, check=True,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(result.stderr.strip())


def spawn_time(command, null_in, null_out):
    """Wall time in ns of one run started directly (no shell), and its status."""
    start = time.perf_counter_ns()
    pid = os.posix_spawn(command[0], command, FIXED_ENV,
                         file_actions=[(os.POSIX_SPAWN_DUP2, null_in, 0),
                                       (os.POSIX_SPAWN_DUP2, null_out, 1)])
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter_ns() - start
    return elapsed, os.waitstatus_to_exitcode(status)


def interleaved(a, b, rounds):
    """Per-run times of a and b, run alternately; returns the median of each
    and the median of the per-round ratios a/b."""
    null_in = os.open(os.devnull, os.O_RDONLY)
    null_out = os.open(os.devnull, os.O_WRONLY)
    times_a, times_b, ratios = [], [], []
    for _ in range(max(rounds // 10, 2)):  # warm the caches
        spawn_time(a, null_in, null_out)
        spawn_time(b, null_in, null_out)
    for _ in range(rounds):
        ta, _ = spawn_time(a, null_in, null_out)
        tb, _ = spawn_time(b, null_in, null_out)
        times_a.append(ta)
        times_b.append(tb)
        ratios.append(ta / tb)
    os.close(null_in)
    os.close(null_out)
    return statistics.median(times_a), statistics.median(times_b), statistics.median(ratios)


def instructions(command, cwd):
    """Instructions of a whole run, counted by callgrind."""
    if not shutil.which("valgrind"):
        return None
    with tempfile.NamedTemporaryFile() as out:
        result = subprocess.run(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out.name}"] + command,
            cwd=cwd, env=FIXED_ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            text=True, check=False)
    match = re.search(r"Collected : (\d+)", result.stderr)
    return int(match.group(1)) if match else None


def syscalls(command, cwd):
    if not shutil.which("strace"):
        return None
    with tempfile.NamedTemporaryFile(mode="r") as out:
        subprocess.run(["strace", "-f", "-o", out.name] + command, cwd=cwd, env=FIXED_ENV,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        lines = out.read().splitlines()
    calls = []
    for line in lines:
        match = re.match(r"(?:\d+\s+)?(\w+)\((.*)", line)
        if match:
            calls.append((match.group(1), match.group(2)[:60]))
    return calls


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3000, help="interleaved rounds of timing")
    parser.add_argument("--quick", action="store_true", help="one short round, for CI")
    parser.add_argument("--baseline", metavar="VORKA",
                        help="another vorka binary to compare the release build with")
    args = parser.parse_args()
    rounds = 20 if args.quick else args.rounds

    with tempfile.TemporaryDirectory(prefix="vorka-bench-") as work:
        vorka, floor, peak = build(work)
        with open(os.path.join(ROOT, "samples", "demo.zip"), "rb") as sample:
            header = sample.read(45)
        small = os.path.join(work, "p45.zip")
        with open(small, "wb") as f:
            f.write(header)
        sparse = os.path.join(work, "sparse.zip")
        with open(sparse, "wb") as f:
            f.write(header)
            f.truncate(4 * 1024 ** 3)

        ok = True
        print(f"vorka benchmark ({'quick, figures are noise' if args.quick else f'{rounds} rounds'})")

        t_vorka, t_floor, ratio = interleaved([vorka, small], [floor, small], rounds)
        ok &= report("wall time / C floor (median ratio, goal <= 1.15)",
                     f"{ratio:.3f}  ({t_vorka / 1000:.0f} us vs {t_floor / 1000:.0f} us)",
                     ratio <= 1.15, args.quick)

        file_tool = shutil.which("file")
        if file_tool:
            _, t_file, ratio_file = interleaved([vorka, small], [file_tool, "-b", small], rounds)
            ok &= report("speed-up over file -b (median, goal >= 4)",
                         f"{1 / ratio_file:.1f}x  ({t_file / 1000:.0f} us per run)",
                         1 / ratio_file >= 4, args.quick)
        else:
            report("speed-up over file -b", "skipped: file is not installed", None, args.quick)

        rss = max(peak_rss(peak, [vorka] + extra, work)
                  for extra in ([], ["p45.zip"], ["missing.zip"], ["nodir/x.zip"]))
        rss_floor = peak_rss(peak, [floor, "p45.zip"], work)
        ok &= report("peak resident memory, any path (goal <= 1024 KiB)",
                     f"{rss} KiB (C floor {rss_floor} KiB)", rss <= 1024, args.quick)

        t_sparse, t_small, ratio_sparse = interleaved([vorka, sparse], [vorka, small], rounds)
        ok &= report("4 GB sparse file / 45-byte file (goal <= 1.10)", f"{ratio_sparse:.3f}",
                     ratio_sparse <= 1.10, args.quick)

        counts = {
            "usage panel": instructions([vorka], work),
            "verdict": instructions([vorka, "p45.zip"], work),
            "missing-file line": instructions([vorka, "missing.zip"], work),
            "error report": instructions([vorka, "nodir/x.zip"], work),
            "verdict, 4 GB sparse file": instructions([vorka, "sparse.zip"], work),
            "C floor": instructions([floor, "p45.zip"], work),
        }
        for name, count in counts.items():
            if count is None:
                report(f"instructions, {name}", "skipped: valgrind is not installed", None, True)
                continue
            goal = name == "verdict"
            ok &= report(f"instructions, {name}" + (" (goal <= 60000)" if goal else ""),
                         f"{count}", count <= 60000 if goal else None, args.quick)

        # The name check's cost against the name's length: one part of n bytes
        # (passed in arguments of at most 100000 bytes, joined by spaces).
        sizes = [10_000, 100_000, 1_000_000]
        costs = []
        for size in sizes:
            name = "a" * size
            pieces = [name[i:i + 100_000] for i in range(0, size, 100_000)]
            costs.append(instructions([vorka] + pieces, work))
        if None not in costs:
            per_byte = [(costs[i + 1] - costs[i]) / (sizes[i + 1] - sizes[i])
                        for i in range(len(sizes) - 1)]
            linear = max(per_byte) <= 1.25 * min(per_byte)
            ok &= report("name length 10 KB -> 100 KB -> 1 MB: instructions per byte",
                         " -> ".join(f"{p:.1f}" for p in per_byte) + " (linear: equal)",
                         linear, args.quick)

        if args.baseline:
            # Both copied to paths of one length: a static binary reads its
            # own path at start-up, and the instructions count that path's bytes.
            pair = []
            for name, binary in (("new", vorka), ("old", args.baseline)):
                os.mkdir(os.path.join(work, name))
                pair.append(shutil.copy(binary, os.path.join(work, name, "vorka")))
            t_new, t_old, ratio_old = interleaved([pair[0], small], [pair[1], small], rounds)
            report("wall time / the baseline (median ratio, no goal)",
                   f"{ratio_old:.3f}  ({t_new / 1000:.0f} us vs {t_old / 1000:.0f} us)",
                   None, args.quick)
            new_count, old_count = (instructions([binary, "p45.zip"], work) for binary in pair)
            if None not in (new_count, old_count):
                report("instructions, verdict / the baseline's (no goal)",
                       f"{new_count} against {old_count} ({new_count - old_count:+d})",
                       None, args.quick)

        calls = syscalls([vorka, "p45.zip"], work)
        if calls is not None:
            def key(name, arguments):
                return name + ("/dev/tty" if "/dev/tty" in arguments else "")

            floor_calls = [key(*call) for call in syscalls([floor, "p45.zip"], work)]
            print("\n  system calls of a verdict run (strace -f), and why each is there"
                  " (* the C floor makes it too):")
            for name, arguments in calls:
                mark = "*" if key(name, arguments) in floor_calls else " "
                if mark == "*":
                    floor_calls.remove(key(name, arguments))
                print(f"  {mark} {name:<15} {arguments[:44]:<44} {syscall_reason(name, arguments)}")

    if not args.quick and not ok:
        print("\nsome goals were missed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

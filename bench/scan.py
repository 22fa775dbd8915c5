#!/usr/bin/env python3
"""Benchmark of vorka-scan: many names in one process.

Builds vorka-scan (release, statically linked) into a temporary build
directory, and a minimal statically linked C program that opens, reads 45
bytes and closes each named file and writes a short record for it (the
floor, bench/scan_floor.c), then measures and prints, goal by goal:

  - 10,000 small files, the same names given in one process to vorka-scan,
    to `file -b` and to the floor (best of several rounds)
  - the time per file at 100,000 names against 10,000 (flat)
  - peak resident memory for a million names streamed on standard input
  - threads: vorka-scan as it runs by default (its own number of threads)
    against the floor of every shape at its best (threads sharing one
    descriptor table, threads each with a table of its own, processes; at
    1, 2, 4, 8 and all CPUs), and against the best floor sharing a table,
    each shape's figures printed side by side, warm over
    20,000 files and cold over 10,000 (the page cache, dentries and inodes
    dropped before each run; needs root, skipped otherwise); -j 8 against
    the floor's 8 threads; the whole curve from 1 thread to the number of
    CPUs, warm and cold; and, pinned with taskset to 2 and to 4 CPUs, the
    default against the floor at its best there (1 to CPUs + 2 threads),
    warm over 20,000 files
  - the walk: `vorka-scan -r` against `find -type f -print0 | vorka-scan -0
    -f -`, warm and cold, and its peak memory over one directory of 300,000
    entries
  - cold, a figure without a goal: a floor on io_uring (bench/
    scan_uring_floor.c, one thread, many files in flight) against the
    threaded floor, to tell whether io_uring would pay on this machine
  - the options of a collection (--only, --mismatched, --names, --count,
    --csv, --json) against the default, warm over 20,000 files, and the
    walk's controls (--exclude, --max-depth, --one-file-system, excluding
    nothing) against the plain walk
  - --members against --deep, warm over 20,000 real archives (goal: at
    most 4 times), and lsar over the same archives when it is installed
  - the confirming examination: --deep against the default, warm over
    20,000 files and over 20,000 files of the other archive and compressed
    formats (tests/fixtures/deep; `--deep-only` runs these two rows
    alone), and cold over 10,000, and the bytes and system calls it
    needs for a file that confirms at its start (a real ZIP) and for one
    that does not (a text of 200 KiB, read at its end and its stub window)
  - the progress line: --progress with standard error to /dev/null
    against --no-progress, and the default against --no-progress with
    standard output and standard error one pseudo-terminal (each record a
    write, the line erased and drawn again around records), warm, over
    the large list given as many times as makes a run of about 2.5 s (the
    line is drawn from the second second on)
  - warm, a figure without a goal: opening each file relative to its
    directory against opening it by its full path (bench/
    relative_open_floor.c), in the benchmark's tree and in one eight
    levels deeper
  - slow storage: a FUSE file system that delays each request by 1 ms
    (5,000 files) and by 5 ms (1,000 files, in one directory and ten a
    directory) (bench/slow_fs.c, mounted by bench/slow_storage.py), vorka-scan by
    default over a list and over a walk, and -j 256, against the floor's
    256 threads; needs root, /dev/fuse, fuse3 and libfuse3-dev, and is
    skipped with a message without them. `--slow-storage-only` runs these
    rows alone; `--quick` runs them over 200 files at 1 ms

Uses the compiler, CMake, file and strace; Python's standard library only.
`--threads-only` runs -j 1 and the rows of threads alone.
`--quick` runs a small, short version of everything (for CI) and never
fails on a figure, as short timings are noise.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import slow_storage
from common import ROOT, build_c, build_scan, run
from common import report as common_report

FIXED_ENV = {"PATH": "/usr/bin:/bin"}
JOBS = 8
URING_DEPTH = 1024
# The model of slow storage: (delay of each request in microseconds, files,
# files a directory) of a full run and of a quick one, the rounds of a full
# run, and the threads of the floor and of -j there.
SLOW_CASES = [(1_000, 5_000, 1_000), (5_000, 1_000, 1_000), (5_000, 1_000, 10)]
SLOW_QUICK = [(1_000, 200, 1_000)]
SLOW_ROUNDS = 3
SLOW_JOBS = 256

# The first bytes of the files made for the benchmark, in turn: each
# verdict, and text.
HEADERS = [b"PK\x03\x04\x14", b"PK\x03\x04\x0a", b"\x24\x1a-lh5-", b"\x60\xea",
           b"\x1a\x08", b"plain text, no archive"]


def build(work):
    """Builds vorka-scan, the floor and the memory meter into work."""
    scan = build_scan(work)
    floor = build_c("scan_floor.c", os.path.join(work, "scan_floor"), "-lpthread")
    uring = build_c("scan_uring_floor.c", os.path.join(work, "scan_uring_floor"))
    relative = build_c("relative_open_floor.c", os.path.join(work, "relative_open_floor"),
                       "-lpthread")
    peak = build_c("peak_rss.c", os.path.join(work, "peak_rss"))
    return scan, floor, uring, relative, peak


def make_files(directory, count, per_directory=1000):
    """count files of 100 bytes under directory, per_directory a
    subdirectory; the list of their names (relative to directory), one a
    line."""
    names = []
    for i in range(count):
        sub = os.path.join(directory, f"d{i // per_directory:03d}")
        if i % per_directory == 0:
            os.makedirs(sub, exist_ok=True)
        name = f"d{i // per_directory:03d}/f{i:06d}.bin"
        with open(os.path.join(directory, name), "wb") as f:
            f.write(HEADERS[i % len(HEADERS)].ljust(100, b"\0"))
        names.append(name)
    return names


def write_list(path, names):
    with open(path, "w") as f:
        f.write("".join(name + "\n" for name in names))


def wall(command, cwd, stdin=None):
    """Wall time in seconds of one run, its output thrown away."""
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, env=FIXED_ENV, stdin=stdin, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def best(command, cwd, rounds):
    return min(wall(command, cwd) for _ in range(rounds))


def interleaved(commands, cwd, rounds):
    """The times of each command, the commands run in turn round by round,
    so that a change in the machine's load during the run falls on all of
    them alike."""
    times = [[] for _ in commands]
    for _ in range(rounds):
        for i, command in enumerate(commands):
            times[i].append(wall(command, cwd))
    return times


def best_interleaved(commands, cwd, rounds):
    """The best time of each command, run as interleaved() runs them."""
    return [min(t) for t in interleaved(commands, cwd, rounds)]


def wall_on_terminal(command, cwd):
    """Wall time in seconds of one run with standard output and standard
    error one new pseudo-terminal (of no size set: 80 columns to the
    program), all it writes read and thrown away."""
    master, terminal = os.openpty()
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, env=FIXED_ENV, stdin=subprocess.DEVNULL,
                               stdout=terminal, stderr=terminal)
    os.close(terminal)
    while True:
        try:
            if not os.read(master, 65536):
                break
        except OSError:  # EIO: the run has gone, and the terminal with it
            break
    process.wait()
    elapsed = time.perf_counter() - start
    os.close(master)
    return elapsed


def lists_lasting(seconds, lists, time_once):
    """The arguments "-f LIST" repeated for each list of lists, as many
    times as make a run of about seconds, from time_once, the time of one
    pass over them."""
    times = max(1, min(500, int(seconds / max(time_once, 1e-3)) + 1))
    return [word for _ in range(times) for listing in lists for word in ("-f", listing)]


def drop_caches():
    """Empties the page cache, dentries and inodes; False when not allowed."""
    try:
        os.sync()
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        return True
    except OSError:
        return False


def cold_interleaved(commands, cwd, rounds):
    """The median time of each command from cold caches (emptied before
    every run), the commands run in turn round by round; None when the
    caches cannot be emptied."""
    times = [[] for _ in commands]
    for _ in range(rounds):
        for i, command in enumerate(commands):
            if not drop_caches():
                return None
            times[i].append(wall(command, cwd))
    return [statistics.median(t) for t in times]


def peak_rss_streamed(peak, scan, cwd, names, count):
    """Peak resident memory in KiB of vorka-scan reading count names from a
    pipe on standard input, the names taken from names in turn."""
    process = subprocess.Popen([peak, scan], cwd=cwd, env=FIXED_ENV, stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    chunk = "".join(name + "\n" for name in names).encode()
    sent = 0
    while sent < count:
        take = min(len(names), count - sent)
        process.stdin.write(chunk if take == len(names) else
                            "".join(name + "\n" for name in names[:take]).encode())
        sent += take
    process.stdin.close()
    errors = process.stderr.read().decode()
    process.wait()
    return int(errors.strip().splitlines()[-1])


def report(goal, figure, passed, quick):
    return common_report(goal, figure, passed, quick, width=62)


# The shapes of the floor's workers (bench/scan_floor.c -s): threads that
# share one descriptor table, threads that each take a table of their own,
# and processes.
FLOOR_SHAPES = ("shared", "own", "process")


def floor_command(floor, jobs, listing, shape="shared"):
    return ([floor] + (["-s", shape] if shape != "shared" else []) +
            (["-j", str(jobs)] if jobs > 1 else []) + [listing])


def shape_rows(floor, listing, counts, prefix=()):
    """The (shape, count) of each floor run of every shape at each count,
    and its command (after prefix, such as taskset's)."""
    keys = [(shape, j) for shape in FLOOR_SHAPES for j in counts]
    return keys, [list(prefix) + floor_command(floor, j, listing, shape) for shape, j in keys]


def report_shapes(report_row, what, by_default, floors, goal, quick):
    """Reports the run by default against the best floor of any shape, and
    against the best floor of threads sharing a table, and prints every
    shape's figures. floors: time by (shape, count). Returns the goal's
    verdict."""
    best = min(floors, key=floors.get)
    shared = min((k for k in floors if k[0] == "shared"), key=floors.get)
    ratio = by_default / floors[best]
    passed = report_row(f"default, {what} / best floor of any shape (goal <= {goal})",
                        f"{ratio:.2f}  ({by_default * 1000:.0f} ms vs {floors[best] * 1000:.0f} "
                        f"ms, {best[0]} at {best[1]})", ratio <= goal, quick)
    report_row(f"default, {what} / best shared-table floor",
               f"{by_default / floors[shared]:.2f}  ({floors[shared] * 1000:.0f} ms at "
               f"{shared[1]} threads)", None, True)
    counts = sorted({j for _, j in floors})
    print("    floors, ms by workers: " + "  ".join(f"{j:>6}" for j in counts))
    for shape in FLOOR_SHAPES:
        print(f"      {shape:<8}" + " " * 16 +
              "  ".join(f"{floors[(shape, j)] * 1000:6.1f}" if (shape, j) in floors
                        else f"{'-':>6}" for j in counts))
    return passed


def shell(command):
    """A command line run through the shell (for a pipeline)."""
    return ["/bin/sh", "-c", command]


def peak_rss(peak, command, cwd):
    """Peak resident memory in KiB of command."""
    result = subprocess.run([peak] + command, cwd=cwd, env=FIXED_ENV, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, check=False)
    return int(result.stderr.decode().strip().splitlines()[-1])


def examination_reads(scan, path, cwd):
    """The reads and other system calls on the examined file, and the bytes
    read from it, of one run of vorka-scan --deep -j 1 over path (strace);
    None without strace."""
    if not shutil.which("strace"):
        return None
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as out:
        subprocess.run(["strace", "-qq", "-o", out.name, "-e", "trace=desc", scan, "--deep",
                        "-j", "1", path], cwd=cwd, env=FIXED_ENV, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        trace = out.read().splitlines()
    handle = None
    calls = read_bytes = 0
    for line in trace:
        if handle is None and line.startswith("openat(") and path in line:
            handle = line.rsplit("=", 1)[1].strip()
            calls += 1
            continue
        if handle is None:
            continue
        call, _, rest = line.partition("(")
        if not rest.startswith(handle + ","):
            if rest.startswith(handle + ")") and call == "close":
                calls += 1
                break
            continue
        calls += 1
        if call in ("read", "pread64"):
            read_bytes += int(line.rsplit("=", 1)[1].split()[0])
    return calls, read_bytes


def make_wide_directory(directory, count):
    """One directory of count empty files with names of 12 bytes."""
    os.makedirs(directory)
    for i in range(count):
        open(os.path.join(directory, f"e{i:07d}.arj"), "wb").close()


def slow_storage_rows(work, scan, floor, quick):
    """vorka-scan over the model of slow storage (bench/slow_fs.c), each
    request delayed by D: by default over a list and over a walk, and -j
    256, against the floor's 256 threads (one name each at a time), at each
    D of SLOW_CASES (of SLOW_QUICK in a quick run). Medians of SLOW_ROUNDS
    rounds run in turn, after one untimed pass of every command: the
    kernel looks up a name it does not know yet under its directory's lock
    (libfuse 3.14 leaves parallel lookups off), one name at a time, so the
    first pass, printed on its own, tells little. The default's goals: 1.3
    times the floor over a list, 1.5 over a walk;
    skipped with a message where the model cannot run."""
    name = "slow storage (bench/slow_fs.c)"
    reason = slow_storage.unavailable()
    if reason:
        report(name, f"skipped: {reason}", None, True)
        return
    slow_fs = slow_storage.build(work)
    rounds = 1 if quick else SLOW_ROUNDS
    for delay_us, count, per_directory in SLOW_QUICK if quick else SLOW_CASES:
        base = os.path.join(work, f"slow-{delay_us}-{per_directory}")
        source, mountpoint, listing = base + "-source", base + "-mount", base + ".list"
        os.makedirs(source)
        os.makedirs(mountpoint)
        write_list(listing, make_files(source, count, per_directory))
        commands = [floor_command(floor, SLOW_JOBS, listing), [scan, "-f", listing],
                    [scan, "-r", "."], [scan, "-j", str(SLOW_JOBS), "-f", listing],
                    [scan, "-j", str(SLOW_JOBS), "-r", "."]]
        try:
            with slow_storage.mounted(slow_fs, delay_us, source, mountpoint,
                                      base + ".log") as limits:
                first = [wall(command, mountpoint) for command in commands]
                times = [statistics.median(t) for t in interleaved(commands, mountpoint, rounds)]
        except slow_storage.MountFailed as failure:
            report(name, f"skipped: {failure}", None, True)
            return
        t_floor, t_list, t_walk, t_jobs, t_jobs_walk = times
        print(f"  {name}, each request {delay_us / 1000:g} ms, {count:,} files, "
              f"{per_directory:,} a directory "
              f"({limits}; {'one round' if rounds == 1 else f'medians of {rounds} rounds'}):")
        floor_name = f"floor, {SLOW_JOBS} threads"
        for what, figure, goal in ((f"default -f LIST / {floor_name}", t_list, 1.3),
                                   (f"default -r . / {floor_name}", t_walk, 1.5),
                                   (f"-j {SLOW_JOBS} -f LIST / {floor_name}", t_jobs, None),
                                   (f"-j {SLOW_JOBS} -r . / {floor_name}", t_jobs_walk, None)):
            ratio = figure / t_floor
            report(what + (f" (goal <= {goal})" if goal else ""),
                   f"{ratio:.2f}  ({figure * 1000:.0f} ms vs {t_floor * 1000:.0f} ms)",
                   None if goal is None else ratio <= goal, quick)
        report(f"{floor_name}, first pass over new names (untimed)",
               f"{first[0] * 1000:.0f} ms", None, True)


def members_rows(work, scan, quick, rounds):
    """--members against --deep, warm, over 20,000 copies of the real
    archives of tests/fixtures (ZIP, ARJ, LZH, ARC), and lsar over the
    same files (one process an archive, as it lists one archive at a
    time) when it is installed: over a twentieth of them, the figure
    scaled to them all. The goal: at most 4 times --deep."""
    count = 2_000 if quick else 20_000
    fixtures = os.path.join(ROOT, "tests", "fixtures")
    sources = sorted(os.path.join(d, f) for d in (os.path.join(fixtures, "members"),
                                                   os.path.join(fixtures, "deep"))
                     for f in os.listdir(d)
                     if f.endswith((".zip", ".arj", ".lzh", ".arc")))
    directory = os.path.join(work, "archives")
    names = []
    for i in range(count):
        source = sources[i % len(sources)]
        sub = os.path.join(directory, f"d{i // 1000:03d}")
        os.makedirs(sub, exist_ok=True)
        name = os.path.join(f"d{i // 1000:03d}", f"a{i:06d}{os.path.splitext(source)[1]}")
        shutil.copyfile(source, os.path.join(directory, name))
        names.append(name)
    listing = os.path.join(work, "archives.list")
    write_list(listing, names)
    t_deep, t_members = best_interleaved(
        [[scan, "--deep", "-f", listing], [scan, "--members", "-f", listing]], directory, rounds)
    ok = report(f"--members / --deep, warm, {count:,} archives (goal <= 4)",
                f"{t_members / t_deep:.2f}  ({t_members * 1000:.0f} ms vs "
                f"{t_deep * 1000:.0f} ms)", t_members / t_deep <= 4, quick)
    lsar = shutil.which("lsar")
    if lsar:
        sample = names[:max(1, count // 20)]
        start = time.perf_counter()
        for name in sample:
            subprocess.run([lsar, name], cwd=directory, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
        t_lsar = (time.perf_counter() - start) * count / len(sample)
        report(f"lsar, one process an archive, / --members, warm, {count:,} archives "
               f"(lsar timed over {len(sample):,}, scaled)",
               f"{t_lsar / t_members:.1f}  ({t_lsar * 1000:.0f} ms vs {t_members * 1000:.0f} ms)",
               None, True)
    return ok


def other_formats_rows(work, scan, quick, rounds):
    """--deep against the default, warm, over a tree of 20,000 copies of
    the files of the other formats in tests/fixtures/deep (7z, RAR, ZOO,
    tar, cpio, an ISO 9660 image ... made by the real tools or built from
    their descriptions) and their near misses, each confirmed by a check of
    the table of kinds after vorka's own found nothing. The goal: at most
    3 times the default."""
    count = 2_000 if quick else 20_000
    deep = os.path.join(ROOT, "tests", "fixtures", "deep")
    sources = sorted(os.path.join(deep, f) for f in os.listdir(deep)
                     if f.startswith(("other-", "near-")))
    directory = os.path.join(work, "other-formats")
    names = []
    for i in range(count):
        source = sources[i % len(sources)]
        sub = f"d{i // 1000:03d}"
        os.makedirs(os.path.join(directory, sub), exist_ok=True)
        name = os.path.join(sub, f"o{i:06d}{os.path.splitext(source)[1]}")
        shutil.copyfile(source, os.path.join(directory, name))
        names.append(name)
    listing = os.path.join(work, "other-formats.list")
    write_list(listing, names)
    t_default, t_deep = best_interleaved(
        [[scan, "-f", listing], [scan, "--deep", "-f", listing]], directory, rounds)
    return report(f"--deep / default, warm, {count:,} files of the other formats (goal <= 3)",
                  f"{t_deep / t_default:.2f}  ({t_deep * 1000:.0f} ms vs "
                  f"{t_default * 1000:.0f} ms)", t_deep / t_default <= 3, quick)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5, help="rounds of each timing")
    parser.add_argument("--quick", action="store_true", help="small and short, for CI")
    parser.add_argument("--slow-storage-only", action="store_true",
                        help="only the rows over the model of slow storage")
    parser.add_argument("--members-only", action="store_true",
                        help="only the rows of --members")
    parser.add_argument("--deep-only", action="store_true",
                        help="only --deep against the default, over the benchmark's tree "
                             "and over a tree of the other formats")
    parser.add_argument("--threads-only", action="store_true",
                        help="only -j 1 against the floor's one thread, and the rows of threads")
    args = parser.parse_args()
    rounds = 1 if args.quick else args.rounds
    small, mid, large, streamed = ((1_000, 2_000, 10_000, 100_000) if args.quick
                                   else (10_000, 20_000, 100_000, 1_000_000))
    wide_count = 10_000 if args.quick else 300_000

    with tempfile.TemporaryDirectory(prefix="vorka-scan-bench-") as work:
        scan, floor, uring, relative, peak = build(work)
        if args.slow_storage_only:
            print("vorka-scan benchmark, slow storage only" +
                  (" (quick, figures are noise)" if args.quick else ""))
            slow_storage_rows(work, scan, floor, args.quick)
            return 0
        if args.members_only:
            print("vorka-scan benchmark, --members only" +
                  (" (quick, figures are noise)" if args.quick else f" (best of {rounds} rounds)"))
            return 0 if members_rows(work, scan, args.quick, rounds) else 1
        files = os.path.join(work, "files")
        os.makedirs(files)
        if args.deep_only:
            print("vorka-scan benchmark, --deep only" +
                  (" (quick, figures are noise)" if args.quick else f" (best of {rounds} rounds)"))
            names = make_files(files, mid)
            mid_list = os.path.join(work, "mid.list")
            write_list(mid_list, names)
            t_default, t_deep = best_interleaved(
                [[scan, "-f", mid_list], [scan, "--deep", "-f", mid_list]], files, rounds)
            ok = report(f"--deep / default, warm, {mid:,} files (goal <= 3)",
                        f"{t_deep / t_default:.2f}  ({t_deep * 1000:.0f} ms vs "
                        f"{t_default * 1000:.0f} ms)", t_deep / t_default <= 3, args.quick)
            ok &= other_formats_rows(work, scan, args.quick, rounds)
            return 0 if ok else 1
        names = make_files(files, large)
        small_list = os.path.join(work, "small.list")
        large_list = os.path.join(work, "large.list")
        mid_list = os.path.join(work, "mid.list")
        write_list(small_list, names[:small])
        write_list(mid_list, names[:mid])
        write_list(large_list, names)

        ok = True
        print(f"vorka-scan benchmark ({'quick, figures are noise' if args.quick else f'best of {rounds} rounds'})")

        # One thread against the floor's one: the cost of a name.
        t_scan, t_floor, t_large = best_interleaved(
            [[scan, "-j", "1", "-f", small_list], [floor, small_list],
             [scan, "-j", "1", "-f", large_list]], files, rounds)
        print(f"  {small:,} files of 100 bytes, the names in one process:")
        file_tool = shutil.which("file")
        if args.threads_only:
            pass  # -j 1 against the floor's one thread below
        elif file_tool:
            t_file = best([file_tool, "-b", "-f", small_list], files, rounds)
            ok &= report("speed-up over file -b -f LIST (goal >= 50)",
                         f"{t_file / t_scan:.0f}x  (vorka-scan {t_scan * 1000:.0f} ms, "
                         f"file {t_file * 1000:.0f} ms)", t_file / t_scan >= 50, args.quick)
        else:
            report("speed-up over file -b", "skipped: file is not installed", None, True)
        ok &= report("time / C floor (goal <= 1.5)",
                     f"{t_scan / t_floor:.2f}  ({t_scan * 1e6 / small:.1f} us vs "
                     f"{t_floor * 1e6 / small:.1f} us a file)", t_scan / t_floor <= 1.5, args.quick)

        flat = (t_large / large) / (t_scan / small)
        ok &= report(f"time per file, {large:,} names / {small:,} (goal <= 1.3)",
                     f"{flat:.2f}  ({t_large * 1e6 / large:.1f} us a file)", flat <= 1.3,
                     args.quick)

        if not args.threads_only:
            rss = peak_rss_streamed(peak, scan, files, names, streamed)
            ok &= report(f"peak memory, {streamed:,} names on standard input, default "
                         "(goal <= 16384 KiB)", f"{rss} KiB", rss <= 16384, args.quick)

        cpus = len(os.sched_getaffinity(0))
        counts = sorted({1, 2, 4, JOBS, cpus} | set(range(2, cpus + 1, 2))) if not args.quick \
            else sorted({1, min(JOBS, cpus)})
        counts = [j for j in counts if j <= cpus]
        print(f"  threads (vorka-scan without -j picks its own number; {cpus} CPUs here):")
        warm_set = small_list if args.quick else mid_list
        warm_count = small if args.quick else mid

        shape_counts = sorted({1, 2, 4, 8, cpus} & set(range(1, cpus + 1)))

        def thread_round(name, listing, count, time_all, goal):
            """The floor of every shape, and vorka-scan at each count of
            threads and by default, all timed together by time_all; reports
            the default against the best floor of any shape and against the
            best floor sharing one table. Returns the goal's verdict, the
            timings of vorka-scan and of the shared-table floor by count of
            threads, and the time of vorka-scan by default."""
            shape_keys, shape_commands = shape_rows(floor, listing, shape_counts)
            commands = ([floor_command(floor, j, listing) for j in counts] +
                        [[scan, "-j", str(j), "-f", listing] for j in counts] +
                        [[scan, "-f", listing]] + shape_commands)
            times = time_all(commands)
            floor_ms = dict(zip(counts, times[:len(counts)]))
            scan_ms = dict(zip(counts, times[len(counts):2 * len(counts)]))
            by_default = times[2 * len(counts)]
            floors = dict(zip(shape_keys, times[2 * len(counts) + 1:]))
            for j, t in floor_ms.items():
                floors[("shared", j)] = min(t, floors.get(("shared", j), t))
            passed = report_shapes(report, f"{name}, {count:,} files", by_default, floors, goal,
                                   args.quick)
            return passed, scan_ms, floor_ms, by_default

        def print_curve(name, scan_ms, floor_ms):
            print(f"    {name} curve, threads: vorka-scan ms / floor ms")
            for j in counts:
                print(f"      {j:>3}: {scan_ms[j] * 1000:7.0f} / {floor_ms[j] * 1000:7.0f}")

        passed, warm_scan, warm_floor, _ = thread_round(
            "warm", warm_set, warm_count,
            lambda commands: best_interleaved(commands, files, rounds), 1.25)
        ok &= passed
        if JOBS in warm_floor:
            ratio = warm_scan[JOBS] / warm_floor[JOBS]
            ok &= report(f"-j {JOBS} / the floor's {JOBS} threads, warm (goal <= 1.2)",
                         f"{ratio:.2f}  ({warm_scan[JOBS] * 1000:.0f} ms vs "
                         f"{warm_floor[JOBS] * 1000:.0f} ms)", ratio <= 1.2, args.quick)
        print_curve("warm", warm_scan, warm_floor)

        # A small machine: the run pinned to a few CPUs, the floor at each
        # count of threads up to two past them.
        for pinned in (2, 4):
            if not shutil.which("taskset") or pinned > cpus:
                report(f"default pinned to {pinned} CPUs", "skipped: needs taskset and "
                       f"{pinned} CPUs", None, True)
                continue
            pin = ["taskset", "-c",
                   ",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:pinned])]
            tried = range(1, pinned + 3)
            shape_keys, shape_commands = shape_rows(floor, warm_set, tried, pin)
            times = best_interleaved(shape_commands + [pin + [scan, "-f", warm_set]], files,
                                     rounds)
            ok &= report_shapes(report, f"pinned to {pinned} CPUs, warm, {warm_count:,} files",
                                times[-1], dict(zip(shape_keys, times[:-1])), 1.25, args.quick)

        rounds_cold = 3
        cold_ok = not args.quick and drop_caches()
        if args.quick:
            report("cold caches", "skipped in a quick run (it empties the whole page cache)",
                   None, True)
        elif not cold_ok:
            report("cold caches", "skipped: dropping the page cache needs root", None, True)
        else:
            passed, cold_scan, cold_floor, cold_default = thread_round(
                "cold", small_list, small,
                lambda commands: cold_interleaved(commands, files, rounds_cold), 1.3)
            ok &= passed
            print_curve("cold", cold_scan, cold_floor)
            # Whether io_uring would pay: one thread with many files in
            # flight, against the threads. A figure to read, not a goal.
            uring_command = [uring, "-d", str(URING_DEPTH), small_list]
            if subprocess.run(uring_command, cwd=files, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 3:
                report("io_uring floor, cold", "skipped: the kernel refuses io_uring", None, True)
            else:
                c_uring, = cold_interleaved([uring_command], files, rounds_cold)
                best_j = min(cold_floor, key=cold_floor.get)
                report(f"io_uring floor ({URING_DEPTH} files in flight) / best threaded floor, cold",
                       f"{c_uring / cold_floor[best_j]:.2f}  ({c_uring * 1000:.0f} ms vs "
                       f"{cold_floor[best_j] * 1000:.0f} ms; vorka-scan by default "
                       f"{cold_default * 1000:.0f} ms)", None, True)

        if args.threads_only:
            return 0 if ok else 1
        # The confirming examination against the signature tests.
        t_default, t_deep = best_interleaved(
            [[scan, "-f", warm_set], [scan, "--deep", "-f", warm_set]], files, rounds)
        ok &= report(f"--deep / default, warm, {warm_count:,} files (goal <= 3)",
                     f"{t_deep / t_default:.2f}  ({t_deep * 1000:.0f} ms vs "
                     f"{t_default * 1000:.0f} ms)", t_deep / t_default <= 3, args.quick)
        ok &= members_rows(work, scan, args.quick, rounds)
        ok &= other_formats_rows(work, scan, args.quick, rounds)
        # The options of a collection cost the run nothing beside its
        # examinations: each against the default, the same files, warm.
        collection = [["--only", "zip"], ["--mismatched"], ["--names"], ["--count"], ["--csv"],
                      ["--json"]]
        times = best_interleaved([[scan, "-f", warm_set]] +
                                 [[scan] + options + ["-f", warm_set] for options in collection],
                                 files, rounds)
        for options, t_option in zip(collection, times[1:]):
            ratio = t_option / times[0]
            ok &= report(f"{' '.join(options)} / default, warm, {warm_count:,} files (goal <= 1.1)",
                         f"{ratio:.2f}  ({t_option * 1000:.0f} ms vs {times[0] * 1000:.0f} ms)",
                         ratio <= 1.1, args.quick)
        if cold_ok:
            c_default, c_deep = cold_interleaved(
                [[scan, "-f", small_list], [scan, "--deep", "-f", small_list]], files,
                rounds_cold)
            report(f"--deep / default, cold, {small:,} files",
                   f"{c_deep / c_default:.2f}  ({c_deep * 1000:.0f} ms vs "
                   f"{c_default * 1000:.0f} ms)", None, True)
        text = os.path.join(files, "text.txt")
        with open(text, "wb") as f:
            f.write(b"Please read this file first.\n" * 7_000)
        for what, path in (("a ZIP that confirms at its start",
                            os.path.join(ROOT, "tests", "fixtures", "deflated.zip")),
                           ("a 200 KiB text that does not", text)):
            reads = examination_reads(scan, path, files)
            report(f"--deep, {what}: system calls on it, bytes read",
                   "skipped: strace is not installed" if reads is None
                   else f"{reads[0]} calls (open to close), {reads[1]:,} bytes", None, True)

        # The progress line against none, over a run long enough to draw it.
        # Two runs of the same command differ by up to 5 % on a busy
        # machine: the goal is that the line costs nothing beyond that.
        lists = lists_lasting(2.5, [large_list], best([scan, "-f", large_list], files, rounds))
        t_progress, t_quiet = best_interleaved(
            [[scan, "--progress"] + lists, [scan, "--no-progress"] + lists], files, rounds)
        ok &= report("--progress, stderr /dev/null / --no-progress (goal <= 1.05)",
                     f"{t_progress / t_quiet:.3f}  ({t_progress * 1000:.0f} ms vs "
                     f"{t_quiet * 1000:.0f} ms, {len(lists) // 2 * large:,} names)",
                     t_progress / t_quiet <= 1.05, args.quick)
        lists = lists_lasting(2.5, [large_list], wall_on_terminal([scan, "-f", large_list], files))
        on_terminal = [[], []]
        for _ in range(rounds):
            for i, options in enumerate(([], ["--no-progress"])):
                on_terminal[i].append(wall_on_terminal([scan] + options + lists, files))
        t_progress, t_quiet = (min(t) for t in on_terminal)
        ok &= report("default / --no-progress, stdout and stderr one terminal (goal <= 1.05)",
                     f"{t_progress / t_quiet:.3f}  ({t_progress * 1000:.0f} ms vs "
                     f"{t_quiet * 1000:.0f} ms, {len(lists) // 2 * large:,} names)",
                     t_progress / t_quiet <= 1.05, args.quick)

        # The walk against find feeding the same program, both by default.
        walk = [scan, "-r", "."]
        piped = shell(f"find . -type f -print0 | {scan} -0 -f -")
        t_walk, t_piped = best_interleaved([walk, piped], files, rounds)
        ok &= report(f"-r / find -print0 | vorka-scan -0 -f -, warm, {large:,} files (goal <= 1.1)",
                     f"{t_walk / t_piped:.2f}  ({t_walk * 1000:.0f} ms vs {t_piped * 1000:.0f} ms)",
                     t_walk / t_piped <= 1.1, args.quick)
        # The walk's controls, which exclude nothing here, against the walk.
        controlled = [scan, "-r", "--exclude", "*.bak", "--exclude", ".git", "--max-depth",
                      "1000", "--one-file-system", "."]
        t_walk, t_controlled = best_interleaved([walk, controlled], files, rounds)
        ok &= report(f"-r --exclude --max-depth --one-file-system / -r, warm (goal <= 1.1)",
                     f"{t_controlled / t_walk:.2f}  ({t_controlled * 1000:.0f} ms vs "
                     f"{t_walk * 1000:.0f} ms)", t_controlled / t_walk <= 1.1, args.quick)
        if cold_ok:
            c_walk, c_piped = cold_interleaved([walk, piped], files, rounds_cold)
            ok &= report(f"-r / find -print0 | vorka-scan -0 -f -, cold (goal <= 1.1)",
                         f"{c_walk / c_piped:.2f}  ({c_walk * 1000:.0f} ms vs "
                         f"{c_piped * 1000:.0f} ms)", c_walk / c_piped <= 1.1, args.quick)
        # Whether opening the walk's entries relative to their directory
        # would pay, at the benchmark's depth and eight levels deeper. A
        # figure to read, not a goal.
        deep_count = 1_000 if args.quick else 5_000
        deep_prefix = os.path.join("deep", *"abcdefgh")
        make_files(os.path.join(files, deep_prefix), deep_count)
        shallow_full, shallow_relative, deep_full, deep_relative = best_interleaved(
            [[relative, "0", str(JOBS), ".", str(large // 1000)],
             [relative, "1", str(JOBS), ".", str(large // 1000)],
             [relative, "0", str(JOBS), deep_prefix, str(deep_count // 1000)],
             [relative, "1", str(JOBS), deep_prefix, str(deep_count // 1000)]], files, rounds)
        report(f"relative opens / full paths, floor, {JOBS} threads, depth 2 / depth 10",
               f"{shallow_relative / shallow_full:.2f} / {deep_relative / deep_full:.2f}",
               None, True)
        wide = os.path.join(work, "wide")
        make_wide_directory(wide, wide_count)
        rss_walk = peak_rss(peak, [scan, "-r", "."], wide)
        ok &= report(f"peak memory, -r over one directory of {wide_count:,} entries "
                     f"(goal <= 14336 KiB)", f"{rss_walk} KiB", rss_walk <= 14336, args.quick)
        slow_storage_rows(work, scan, floor, args.quick)

    if not args.quick and not ok:
        print("\nsome goals were missed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

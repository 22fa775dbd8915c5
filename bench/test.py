#!/usr/bin/env python3
"""Benchmark of vorka-scan --test: the members of archives decompressed.

Builds vorka-scan (release) into a temporary build directory, then measures
and prints:

  - one ZIP archive of one deflated member of 64 MiB (words and noise, made
    by zip), `vorka-scan --test -j 1` against `unzip -tq` (goal: at most
    1.25 times), best of several rounds, interleaved; and the same member
    stored
  - some thousands of archives, the fixtures of tests/fixtures/test (the
    files its table expected.tsv names) linked many times over in a
    temporary tree: `vorka-scan --test -r` (its own number of threads)
    against `xargs -P $(nproc) -n 1 lsar -t` over the same files (lsar is
    in the unar package; the row is skipped with a message without it)
  - MB/s of each method over the fixtures: for each method, the archives
    whose members all have it and test intact, copied until their members
    hold enough bytes, `vorka-scan --test -j 1` less `vorka-scan --members
    -j 1` over the same files (the walk and the process, without the
    decoding), the bytes decoded over that time

A figure is only as good as the decoders of the build: a member whose method
this build does not decode answers unsupported in no time, and the rows say
so. Uses the compiler, CMake, zip and unzip; Python's standard library
only. `--quick` runs a small, short version of everything (for CI) and
never fails on a figure, as short timings are noise.
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

from common import ROOT, build_scan, run
from common import report

FIXED_ENV = {"PATH": "/usr/bin:/bin"}
FIXTURES = os.path.join(ROOT, "tests", "fixtures")


def wall(command, cwd):
    """Wall time in seconds of one run, its output thrown away."""
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, env=FIXED_ENV, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def best_interleaved(commands, cwd, rounds):
    """The best time of each command, the commands run in turn round by
    round, so that a change in the machine's load falls on all alike."""
    times = [[] for _ in commands]
    for _ in range(rounds):
        for i, command in enumerate(commands):
            times[i].append(wall(command, cwd))
    return [min(t) for t in times]


def records(scan, arguments, cwd):
    """The JSON records of a run of vorka-scan with arguments."""
    out = subprocess.run([scan, "--no-config", "--json", *arguments], cwd=cwd, env=FIXED_ENV,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False).stdout
    return [json.loads(line) for line in out.decode().splitlines()]


def words_and_noise(path, size, seed=1):
    """size bytes of lines of words, with a stretch of random bytes every
    so often: text that deflates well, and parts that do not."""
    rng = random.Random(seed)
    words = ["".join(rng.choice("etaoinshrdlucmfwypvbgkjqxz") for _ in range(rng.randint(2, 9)))
             for _ in range(4000)]
    with open(path, "wb") as f:
        written = 0
        while written < size:
            if rng.random() < 0.1:
                piece = rng.randbytes(rng.randint(256, 4096))
            else:
                piece = (" ".join(rng.choice(words) for _ in range(rng.randint(5, 15))) +
                         "\n").encode()
            piece = piece[:size - written]
            f.write(piece)
            written += len(piece)


def big_member_row(work, scan, quick, rounds):
    """One member of 64 MiB, deflated (the goal) and stored: --test -j 1
    against unzip -tq, and the MB/s of each."""
    size = (4 if quick else 64) << 20
    directory = os.path.join(work, "big")
    os.makedirs(directory)
    words_and_noise(os.path.join(directory, "words.bin"), size)
    run(["zip", "-q", "-6", "deflated.zip", "words.bin"], cwd=directory)
    run(["zip", "-q", "-0", "stored.zip", "words.bin"], cwd=directory)
    os.remove(os.path.join(directory, "words.bin"))
    ok = True
    for method, goal in (("deflated", 1.25), ("stored", None)):
        archive = f"{method}.zip"
        answer = records(scan, ["--test", archive], directory)[0].get("test")
        t_scan, t_unzip = best_interleaved(
            [[scan, "--no-config", "--test", "-j", "1", archive], ["unzip", "-tq", archive]],
            directory, rounds)
        ratio = t_scan / t_unzip
        decoded = answer == "intact"
        note = (f", {size / t_scan / 1e6:.0f} MB/s" if decoded else
                f"; answered {answer}: {method} not decoded by this build")
        ok = report(f"--test -j 1 / unzip -tq, one {method} member of {size >> 20} MiB" +
                    (f" (goal <= {goal})" if goal else ""),
                    f"{ratio:.2f}  ({t_scan * 1000:.0f} ms vs {t_unzip * 1000:.0f} ms{note})",
                    ratio <= goal if decoded and goal else None, quick, width=66) and ok
    return ok


def fixture_names():
    """The archives of tests/fixtures/test's table (paths below
    tests/fixtures), and any archive beside it, each once."""
    names = []
    table = os.path.join(FIXTURES, "test", "expected.tsv")
    with open(table, encoding="utf-8") as f:
        for line in f.read().splitlines()[1:]:
            if line and not line.startswith("#") and "\t" in line:
                names.append(line.split("\t")[0])
    for entry in sorted(os.listdir(os.path.join(FIXTURES, "test"))):
        if not entry.endswith((".md", ".tsv")):
            names.append(os.path.join("test", entry))
    return [n for i, n in enumerate(names)
            if n not in names[:i] and os.path.isfile(os.path.join(FIXTURES, n))]


def link_or_copy(source, target):
    try:
        os.link(source, target)
    except OSError:
        shutil.copyfile(source, target)


def collection(work, name, sources, count):
    """A tree of count archives under work/name, the sources (paths below
    tests/fixtures) linked in turn, 1,000 a directory; its root."""
    root = os.path.join(work, name)
    for i in range(count):
        source = sources[i % len(sources)]
        sub = os.path.join(root, f"d{i // 1000:03d}")
        os.makedirs(sub, exist_ok=True)
        link_or_copy(os.path.join(FIXTURES, source),
                     os.path.join(sub, f"a{i:06d}-{os.path.basename(source)}"))
    return root


def collection_row(work, scan, quick, rounds):
    """Some thousands of archives: --test -r against lsar -t, nproc at once."""
    count = 300 if quick else 5_000
    root = collection(work, "collection", fixture_names(), count)
    lsar = shutil.which("lsar")
    if not lsar:
        print("  lsar -t: not installed (the unar package), row skipped")
        t_scan = best_interleaved([[scan, "--no-config", "--test", "-r", "."]], root, rounds)[0]
        report(f"--test -r, {count:,} archives", f"{t_scan * 1000:.0f} ms", None, True, width=66)
        return True
    jobs = str(os.cpu_count() or 1)
    xargs = ["sh", "-c", f"find . -type f -print0 | xargs -0 -P {jobs} -n 1 {lsar} -t"]
    t_scan, t_lsar = best_interleaved([[scan, "--no-config", "--test", "-r", "."], xargs], root,
                                      rounds)
    report(f"xargs -P {jobs} -n 1 lsar -t / --test -r, {count:,} archives",
           f"{t_lsar / t_scan:.1f}  ({t_lsar * 1000:.0f} ms vs {t_scan * 1000:.0f} ms)", None, True,
           width=66)
    return True


def method_rows(work, scan, quick, rounds):
    """MB/s of each method (by the kind of archive that stores it) over the
    fixtures whose members all have it."""
    by_method = {}
    untested = set()
    for name in fixture_names():
        listed = records(scan, ["--members", "--test", name], FIXTURES)
        members = [r for r in listed[1:] if not r["directory"] and not r["label"]]
        methods = {r["method"] for r in members}
        for r in members:
            if r["test"] == "unsupported":
                untested.add(f"{listed[0]['format']} {r['method']}")
        if len(methods) != 1 or any(r["test"] != "intact" for r in members):
            continue
        method = f"{listed[0]['format']} {methods.pop()}"
        by_method.setdefault(method, []).append((name, sum(r["size"] for r in members)))
    enough = (1 if quick else 32) << 20
    for method in sorted(by_method):
        sources = by_method[method]
        per_round = sum(size for _, size in sources) or 1
        copies = max(len(sources), len(sources) * -(-enough // per_round))
        copies = min(copies, 20_000)
        root = collection(work, f"method-{method}", [n for n, _ in sources], copies)
        total = sum(sources[i % len(sources)][1] for i in range(copies))
        t_test, t_walk = best_interleaved(
            [[scan, "--no-config", "--test", "-j", "1", "-r", "."],
             [scan, "--no-config", "--members", "-j", "1", "-r", "."]], root, rounds)
        decoding = t_test - t_walk
        times = f"{t_test * 1000:.0f} ms, walk alone {t_walk * 1000:.0f} ms"
        # A decoding time within the walk's own spread says nothing.
        figure = (f"{total / decoding / 1e6:.0f} MB/s  ({times})" if decoding > 0.05 * t_walk
                  else f"within the walk's noise  ({times})")
        report(f"{method}: {total / 1e6:.1f} MB in {copies:,} archives, decoded", figure, None,
               True, width=66)
    for method in sorted(untested - set(by_method)):
        print(f"  {method}: not decoded by this build")
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5, help="rounds of each timing")
    parser.add_argument("--quick", action="store_true", help="small and short, for CI")
    args = parser.parse_args()
    rounds = 1 if args.quick else args.rounds
    with tempfile.TemporaryDirectory(prefix="vorka-test-bench-") as work:
        scan = build_scan(work)
        print("vorka-scan --test benchmark" +
              (" (quick, figures are noise)" if args.quick else f" (best of {rounds} rounds)"))
        ok = big_member_row(work, scan, args.quick, rounds)
        ok = collection_row(work, scan, args.quick, rounds) and ok
        ok = method_rows(work, scan, args.quick, rounds) and ok
    return 0 if ok or args.quick else 1


if __name__ == "__main__":
    sys.exit(main())

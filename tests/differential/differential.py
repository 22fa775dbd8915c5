"""The differential test of the member test: random data, packed by the
real archiver with each of its methods, must test intact; the same
archive with one byte of a member's packed data changed must test
damaged, as the archiver's own tester finds it.

A format's test (tests/differential/FORMAT.py) gives run() its cases: a
name, and how to make the archive of a folder of files with the real
archiver. Everything happens in a fresh temporary folder, removed at the
end; the data come from a seeded generator, so every run packs the same
bytes, and a failure names its case and seed.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

WORDS = ("the archive keeps every member of a collection packed as it was "
         "made long ago on a bulletin board system and tested again").split()


def sample_data(seed, size):
    """size bytes from seed: runs of words, repeats of earlier stretches
    (far and near, for the LZ methods' windows), long runs of one byte, and
    noise that no method packs."""
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        shape = rng.randrange(4)
        if shape == 0:
            out += " ".join(rng.choice(WORDS) for _ in range(rng.randrange(1, 60))).encode() + b"\n"
        elif shape == 1 and out:
            start = rng.randrange(len(out))
            out += out[start:start + rng.randrange(3, 300)]
        elif shape == 2:
            out += bytes([rng.randrange(256)]) * rng.randrange(1, 400)
        else:
            out += rng.randbytes(rng.randrange(1, 200))
    return bytes(out[:size])


def write_files(folder, seed, sizes):
    names = []
    for i, size in enumerate(sizes):
        name = "file%d.dat" % i
        with open(os.path.join(folder, name), "wb") as f:
            f.write(sample_data(seed * 1000 + i, size))
        names.append(name)
    return names


def tool_output(tool, *args):
    return subprocess.run([tool, *args], check=True, capture_output=True).stdout.decode()


def run(cases, sizes=(0, 1, 700, 5000, 70000, 300000), seeds=(1, 2)):
    """cases: (name, make) pairs, make(folder, names, archive) running the
    archiver in folder to pack names into archive (a path). The tool
    archive-test is argv[1]."""
    tool = sys.argv[1]
    failures = []
    work = tempfile.mkdtemp(prefix="differential-")
    try:
        for name, make in cases:
            for seed in seeds:
                folder = os.path.join(work, "%s-%d" % (name, seed))
                os.makedirs(folder)
                names = write_files(folder, seed, sizes)
                archive = os.path.join(folder, "packed.archive")
                make(folder, names, archive)
                label = "%s, seed %d" % (name, seed)
                row = tool_output(tool, archive).rstrip("\n").split("\t")[1:]
                if row != ["intact", "-"]:
                    failures.append("%s: %s, expected intact" % (label, row))
                    continue
                spans = [line.split("\t") for line in tool_output(tool, "--spans", archive).split("\n") if line]
                packed = [(int(at), int(count)) for _, at, count in spans if int(count) > 0]
                if not packed:
                    failures.append("%s: no member has packed data" % label)
                    continue
                with open(archive, "rb") as f:
                    contents = bytearray(f.read())
                at, count = packed[-1]
                contents[at + count // 2] ^= 0x55
                changed = archive + ".changed"
                with open(changed, "wb") as f:
                    f.write(contents)
                row = tool_output(tool, changed).rstrip("\n").split("\t")[1:]
                if row[0] != "damaged":
                    failures.append("%s, a byte changed at %d: %s, expected damaged"
                                    % (label, at + count // 2, row))
    finally:
        shutil.rmtree(work)
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        sys.exit(1)
    print("every case intact, and damaged with a byte changed: %d cases" % len(cases))


def archiver(*command, cwd):
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)

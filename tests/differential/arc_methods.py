"""ARC's methods against arc 5.21, which keeps for each file the best of
packing, squeezing and crunching (squashing with its q option): each case
writes its files in the shape that makes arc keep its method, and checks
that every member but the smallest records that method."""
import os
import random
import struct

import differential

WORDS = differential.WORDS


def runs_among_noise(rng, size):
    out = bytearray()
    while len(out) < size:
        out += rng.randbytes(rng.randrange(100, 300))
        out += bytes([rng.randrange(256)]) * rng.randrange(100, 250)
        if rng.random() < .2:
            out += bytes([0x41, 0x90, 0x41]) + b"\x90" * rng.randrange(1, 5)
    return bytes(out[:size])


def skewed_bytes(rng, size):
    symbols = list(range(256))
    rng.shuffle(symbols)
    return bytes(rng.choices(symbols, [0.6 ** (i / 3) for i in range(256)], k=size))


def text_with_noise(rng, size):
    out = bytearray()
    while len(out) < size:
        if len(out) > 4000 and rng.random() < .005:
            out += rng.randbytes(rng.randrange(1, 3000))
        else:
            out += " ".join(rng.choice(WORDS) for _ in range(rng.randrange(1, 30))).encode() + b"\n"
    return bytes(out[:size])


def methods_of(archive):
    """The method byte of each member with its original size."""
    data = open(archive, "rb").read()
    at, methods = 0, []
    while data[at + 1] != 0:
        method = data[at + 1]
        packed, = struct.unpack_from("<I", data, at + 15)
        size = packed if method == 1 else struct.unpack_from("<I", data, at + 25)[0]
        methods.append((method, size))
        at += (25 if method == 1 else 29) + packed
    return methods


def case(shape, method, options):
    def make(folder, names, archive):
        for name in names:
            path = os.path.join(folder, name)
            size = os.path.getsize(path)
            rng = random.Random(open(path, "rb").read(64) + name.encode())
            with open(path, "wb") as f:
                f.write(shape(rng, size))
        # arc cuts an archive's name to DOS's 8 and 3: it is made short, then named.
        differential.archiver("arc", options, "made.arc", *names, cwd=folder)
        os.rename(os.path.join(folder, "made.arc"), archive)
        for recorded, size in methods_of(archive):
            if size >= 700 and recorded != method:
                raise SystemExit("a member of %d bytes is of method %d, not %d"
                                 % (size, recorded, method))
    return make


differential.run([
    ("arc packed", case(runs_among_noise, 3, "a")),
    ("arc squeezed", case(skewed_bytes, 4, "a")),
    ("arc crunched", case(text_with_noise, 8, "a")),
    ("arc squashed", case(text_with_noise, 9, "aq")),
])

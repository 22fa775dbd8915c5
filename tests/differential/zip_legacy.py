"""ZIP's shrink and the four kinds of implode, which no archiver of today
writes: packed by tests/fixtures/test/make_legacy_zip.py, and each archive
tested intact by unzip -t and 7z t before it counts, so that the decoders
are held to the readers of the time and not only to the encoder."""
import os
import sys

import differential

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "test"))
import make_legacy_zip  # noqa: E402


def legacy(method):
    def make(folder, names, archive):
        members = []
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                members.append(make_legacy_zip.member(name.encode(), method, f.read()))
        make_legacy_zip.write_zip(archive, members)
        differential.archiver("unzip", "-tq", archive, cwd=folder)
        differential.archiver("7z", "t", archive, cwd=folder)
    return make


differential.run([(method, legacy(method)) for method in
                  ("shrink", "shrink-clear", "implode-4k-2", "implode-4k-3", "implode-8k-2",
                   "implode-8k-3")])

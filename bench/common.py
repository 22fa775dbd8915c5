"""What both benchmarks need: running a command, building a small C helper
statically, and printing one goal's line."""

import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run(command, **kwargs):
    return subprocess.run(command, check=True, **kwargs)


def build_c(source, output, *libraries, static=True):
    """Builds bench/SOURCE, optimised and statically linked (dynamically
    when static is False), into output; libraries may hold other flags of
    the compiler too."""
    run(["cc", "-O2", *(["-static"] if static else []), os.path.join(ROOT, "bench", source),
         "-o", output, *libraries])
    return output


def report(goal, figure, passed, quick, width=58):
    """Prints one goal's line; a figure is judged only in a full run.
    Returns False when the goal was missed."""
    mark = "" if quick or passed is None else ("  ok" if passed else "  MISSED")
    print(f"  {goal:<{width}} {figure}{mark}")
    return passed is not False

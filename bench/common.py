"""What the benchmarks need: running a command, building vorka-scan and a
small C helper statically, and printing one goal's line."""

import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run(command, **kwargs):
    return subprocess.run(command, check=True, **kwargs)


def build_scan(work):
    """Builds vorka-scan, release and statically linked, into work; its
    path."""
    build_dir = os.path.join(work, "build")
    env = dict(os.environ)
    env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 2))
    run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release", "-DVORKA_TESTS=OFF"],
        env=env, stdout=subprocess.DEVNULL)
    run(["cmake", "--build", build_dir, "--target", "vorka-scan"], env=env,
        stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "vorka-scan")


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

"""The model of slow storage (bench/slow_fs.c): building it, and mounting it
over a directory for the time of a benchmark's rows.

It needs root, /dev/fuse, and Debian's libfuse3-dev (to build it) and fuse3
(fusermount3, to unmount it); unavailable() says which is missing, so that
the rows are skipped with a message instead of failing."""

import contextlib
import os
import shutil
import subprocess
import time

from common import build_c

CONNECTIONS = "/sys/fs/fuse/connections"
# The kernel's limits of one connection's background requests (releases,
# and reads ahead were there any): raised to more than any run keeps in
# flight, so that the model caps nothing but by its delay.
IN_FLIGHT_LIMIT = 4096
MOUNT_WAIT_S = 10


class MountFailed(Exception):
    """The model could not be mounted here (a container without the right
    to mount, say); the message says why."""


def unavailable():
    """Why the model cannot run on this machine, or None when it can."""
    if os.geteuid() != 0:
        return "needs root"
    if not os.path.exists("/dev/fuse"):
        return "needs /dev/fuse"
    if not shutil.which("pkg-config") or subprocess.run(
            ["pkg-config", "--exists", "fuse3"], check=False).returncode != 0:
        return "libfuse3-dev is not installed (apt-get install fuse3 libfuse3-dev)"
    if not shutil.which("fusermount3"):
        return "fuse3 is not installed (apt-get install fuse3)"
    return None


def build(work):
    """Builds bench/slow_fs.c into work; the path of the program."""
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "fuse3"], check=True,
                           capture_output=True, text=True).stdout.split()
    return build_c("slow_fs.c", os.path.join(work, "slow_fs"), *flags, static=False)


def connection_of(mountpoint):
    """The directory of the mount's FUSE connection under CONNECTIONS: named
    by the kernel's number of the mount's device."""
    device = os.stat(mountpoint).st_dev
    return os.path.join(CONNECTIONS, str((os.major(device) << 20) | os.minor(device)))


def raise_limits(mountpoint):
    """Raises max_background and congestion_threshold of the mount's
    connection to IN_FLIGHT_LIMIT, mounting the control file system when it
    is not; a note of what was set (or why not), and whether the control file
    system was mounted here."""
    mounted_control = False
    if not os.path.ismount(CONNECTIONS):
        if subprocess.run(["mount", "-t", "fusectl", "fusectl", CONNECTIONS],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          check=False).returncode != 0:
            return ("limits left at the kernel's: the FUSE control file system cannot be "
                    "mounted"), False
        mounted_control = True
    directory = connection_of(mountpoint)
    try:
        for limit in ("max_background", "congestion_threshold"):
            with open(os.path.join(directory, limit), "w") as f:
                f.write(f"{IN_FLIGHT_LIMIT}\n")
        values = []
        for limit in ("max_background", "congestion_threshold"):
            with open(os.path.join(directory, limit)) as f:
                values.append(f"{limit} {f.read().strip()}")
        return ", ".join(values), mounted_control
    except OSError as error:
        return f"limits left at the kernel's: {error.strerror}", mounted_control


def unmount(mountpoint, process):
    """Unmounts the model (lazily when it is still in use) and waits for it
    to end; kills it when it does not."""
    if os.path.ismount(mountpoint):
        if subprocess.run(["fusermount3", "-u", mountpoint], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, check=False).returncode != 0:
            subprocess.run(["umount", "-l", mountpoint], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
    try:
        process.wait(timeout=MOUNT_WAIT_S)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


@contextlib.contextmanager
def mounted(slow_fs, delay_us, source, mountpoint, log_path):
    """The model mounted at mountpoint over source, each request delayed by
    delay_us, with the connection's limits raised; yields the note of the
    limits. Unmounted on leaving, whatever ends the block (Ctrl-C too: the
    model runs in a session of its own, so the interrupt reaches this process
    alone, which unmounts it). Raises MountFailed when it cannot mount."""
    with open(log_path, "w") as log:
        process = subprocess.Popen([slow_fs, str(delay_us), source, mountpoint],
                                   stdout=subprocess.DEVNULL, stderr=log,
                                   start_new_session=True)
    mounted_control = False
    try:
        deadline = time.monotonic() + MOUNT_WAIT_S
        while not os.path.ismount(mountpoint):
            if process.poll() is not None or time.monotonic() > deadline:
                with open(log_path) as log:
                    said = " ".join(log.read().split())
                raise MountFailed(f"bench/slow_fs.c did not mount: {said or 'no message'}")
            time.sleep(0.01)
        note, mounted_control = raise_limits(mountpoint)
        yield note
    finally:
        unmount(mountpoint, process)
        if mounted_control:
            subprocess.run(["umount", CONNECTIONS], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)

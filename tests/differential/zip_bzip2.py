"""ZIP's bzip2 method against zip -Z bzip2 and 7z -mm=BZip2."""
import differential


def zip_bzip2(folder, names, archive):
    differential.archiver("zip", "-q", "-X", "-Z", "bzip2", archive, *names, cwd=folder)


def seven_zip(folder, names, archive):
    differential.archiver("7z", "a", "-tzip", "-mm=BZip2", archive, *names, cwd=folder)


differential.run([("zip -Z bzip2", zip_bzip2), ("7z -mm=BZip2", seven_zip)])

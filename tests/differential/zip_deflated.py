"""ZIP's deflated method against zip -Z deflate at levels 1, 6 and 9, and
7z's own deflate encoder."""
import differential


def zip_level(level):
    def make(folder, names, archive):
        differential.archiver("zip", "-q", "-X", "-Z", "deflate", "-%d" % level, archive, *names,
                              cwd=folder)
    return make


def seven_zip(folder, names, archive):
    differential.archiver("7z", "a", "-tzip", "-mm=Deflate", "-mx=9", archive, *names, cwd=folder)


differential.run([("zip -1", zip_level(1)), ("zip -6", zip_level(6)), ("zip -9", zip_level(9)),
                  ("7z -mm=Deflate", seven_zip)])

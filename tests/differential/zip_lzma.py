"""ZIP's LZMA method against 7z -mm=LZMA (its members carry the end
marker, flag bit 1)."""
import differential


def seven_zip(level):
    def make(folder, names, archive):
        differential.archiver("7z", "a", "-tzip", "-mm=LZMA", "-mx=%d" % level, archive, *names,
                              cwd=folder)
    return make


differential.run([("7z -mm=LZMA -mx=1", seven_zip(1)), ("7z -mm=LZMA -mx=9", seven_zip(9))])

"""ZIP's deflate64 against 7-Zip's encoder (7z -mm=Deflate64), at its
fastest and its strongest setting."""
import differential


def deflate64(level):
    def make(folder, names, archive):
        differential.archiver("7z", "a", "-tzip", "-mm=Deflate64", "-mx=%d" % level, archive,
                              *names, cwd=folder)
    return make


differential.run([("7z -mm=Deflate64 -mx=1", deflate64(1)),
                  ("7z -mm=Deflate64 -mx=9", deflate64(9))])

"""ZIP's stored method against zip -0 (the model of a format's
differential test: each case packs a folder with the real archiver)."""
import differential


def zip_stored(folder, names, archive):
    differential.archiver("zip", "-q", "-0", "-X", archive, *names, cwd=folder)


differential.run([("zip -0", zip_stored)])

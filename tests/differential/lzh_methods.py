"""LZH's methods against lha (jlha-utils), which writes lh5, lh6 and lh7,
each at a header level of its own."""
import differential


def lha_with(options):
    def make(folder, names, archive):
        differential.archiver("lha", "a" + options, archive, *names, cwd=folder)
    return make


differential.run([("lha lh5, level 0", lha_with("0o5")),
                  ("lha lh6, level 1", lha_with("1o6")),
                  ("lha lh7, level 2", lha_with("2o7"))])

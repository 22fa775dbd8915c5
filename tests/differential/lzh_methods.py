"""LZH's methods against jlha-utils' lha, which writes lh5, lh6 and lh7,
each at a header level of its own. It is called as jlha: the name lha is
an alternative that lhasa, which cannot pack, may hold instead."""
import differential


def lha_with(options):
    def make(folder, names, archive):
        differential.archiver("jlha", "a" + options, archive, *names, cwd=folder)
    return make


differential.run([("lha lh5, level 0", lha_with("0o5")),
                  ("lha lh6, level 1", lha_with("1o6")),
                  ("lha lh7, level 2", lha_with("2o7"))])

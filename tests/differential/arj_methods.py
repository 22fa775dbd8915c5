"""ARJ's compressed methods against arj a -m1 to -m4 (1 to 3 the Huffman
blocks, 4 the fastest), the files packed larger than the methods' window
among them."""
import differential


def arj_method(method):
    def make(folder, names, archive):
        # -y answers every question arj would ask: the run has no input.
        differential.archiver("arj", "a", "-m%d" % method, "-y", archive, *names, cwd=folder)
    return make


differential.run([("arj -m%d" % method, arj_method(method)) for method in (1, 2, 3, 4)])

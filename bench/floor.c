/* The floor: the least a program can do for one verdict, in C, linked
   statically. It opens the file, reads 45 bytes, writes a verdict line and
   exits: the system calls vorka cannot do without. */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static const char line[] = "PkZip 2.00 Or higher .ZIP'ed P45.ZIP\r\n";
  unsigned char probe[45];
  if (argc < 2) return 2;
  int handle = open(argv[1], O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) return 99;
  ssize_t got = read(handle, probe, sizeof probe);
  if (write(1, line, sizeof line - 1) < 0) return 3;
  return got > 4 && probe[0] == 'P' && probe[4] >= 20 ? 0 : 1;
}

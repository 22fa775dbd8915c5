// Runs a command, its standard output thrown away, and writes its peak
// resident memory in KiB to standard output. A small process of its own,
// so that the figure is the command's and not that of the large test that
// starts it (a child forked from a process counts that process's memory).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0) _exit(127);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return 1;
  std::printf("%ld\n", usage.ru_maxrss);
  return 0;
}

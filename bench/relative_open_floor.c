/* Whether opening a walk's entries relative to their directory would pay:
   over the tree the benchmark makes (PREFIX/dNNN/fNNNNNN.bin, 1000 files a
   directory), N threads each take a whole directory at a time and open,
   read 45 bytes of and close each of its files, either by the full path
   (mode 0) or with openat relative to the directory, opened once (mode 1).

   usage: relative_open_floor MODE THREADS PREFIX DIRECTORIES */
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { kProbe = 45, kPerDirectory = 1000, kMaxThreads = 256 };

static int relative;
static int directories;
static const char* prefix;
static atomic_int nextDirectory;

static void* walk(void* unused) {
  (void)unused;
  char probe[kProbe];
  char path[4096];
  for (;;) {
    int d = atomic_fetch_add(&nextDirectory, 1);
    if (d >= directories) return NULL;
    int directory = -1;
    if (relative) {
      snprintf(path, sizeof path, "%s/d%03d", prefix, d);
      directory = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (directory < 0) exit(1);
    }
    for (int i = d * kPerDirectory; i < (d + 1) * kPerDirectory; ++i) {
      int handle;
      if (relative) {
        snprintf(path, sizeof path, "f%06d.bin", i);
        handle = openat(directory, path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
      } else {
        snprintf(path, sizeof path, "%s/d%03d/f%06d.bin", prefix, d, i);
        handle = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
      }
      if (handle < 0) exit(1);
      if (read(handle, probe, sizeof probe) < 0) exit(1);
      close(handle);
    }
    if (directory >= 0) close(directory);
  }
}

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  relative = atoi(argv[1]);
  int threads = atoi(argv[2]);
  prefix = argv[3];
  directories = atoi(argv[4]);
  if (threads < 1 || threads > kMaxThreads) return 2;
  pthread_t ids[kMaxThreads];
  for (int i = 0; i < threads; ++i)
    pthread_create(&ids[i], NULL, walk, NULL);
  for (int i = 0; i < threads; ++i)
    pthread_join(ids[i], NULL);
  return 0;
}

/* The floor of vorka-scan: the least a program can do for many names in one
   process, in C, linked statically. It reads the names from the list file
   given (one a line), and for each opens the file, reads 45 bytes, closes it
   and puts a short record into a 64 KiB buffer that is written when full and
   at the end.

   With -j N the files are read by N workers, each taking the next name not
   yet taken, and the records written in the order of the names: the figure
   that tells whether threads would pay. The workers' shape is -s SHAPE:
   `shared`, threads sharing the process's one descriptor table (the
   default); `own`, threads that each take a table of their own at start
   (unshare(CLONE_FILES)), so that their opens and closes never meet on one
   table's lock; `process`, processes forked at start, taking names through
   a counter in memory they share. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "floor_common.h"

enum { kProbe = 45 };

static char** names;
static unsigned char* verdicts;
static size_t count;
static atomic_size_t* nextName;
static int ownTables;

static unsigned char examine(const char* name) {
  unsigned char probe[kProbe];
  int handle = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) return 99;
  ssize_t got = read(handle, probe, sizeof probe);
  close(handle);
  if (got < 0) return 255;
  return got > 4 && probe[0] == 'P' && probe[4] >= 20 ? 0 : 98;
}

static void* worker(void* unused) {
  (void)unused;
  if (ownTables && unshare(CLONE_FILES) != 0) exit(3);
  for (;;) {
    size_t at = atomic_fetch_add(nextName, 1);
    if (at >= count) return NULL;
    verdicts[at] = examine(names[at]);
  }
}

int main(int argc, char** argv) {
  int threads = 0;
  const char* shape = "shared";
  for (;;) {
    if (argc >= 4 && strcmp(argv[1], "-j") == 0) {
      threads = atoi(argv[2]);
    } else if (argc >= 4 && strcmp(argv[1], "-s") == 0) {
      shape = argv[2];
    } else {
      break;
    }
    argv += 2;
    argc -= 2;
  }
  if (argc != 2) return 2;
  int processes = strcmp(shape, "process") == 0;
  ownTables = strcmp(shape, "own") == 0;
  if (!processes && !ownTables && strcmp(shape, "shared") != 0) return 2;
  names = readNames(argv[1], &count);
  if (names == NULL) return 2;
  /* The verdicts and the counter in memory the processes share. */
  void* shared = mmap(NULL, count + sizeof(atomic_size_t), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return 2;
  nextName = shared;
  verdicts = (unsigned char*)shared + sizeof(atomic_size_t);
  if (processes && threads > 0) {
    if (threads > 256) threads = 256;
    for (int i = 0; i < threads; ++i) {
      pid_t child = fork();
      if (child < 0) return 2;
      if (child == 0) {
        worker(NULL);
        _exit(0);
      }
    }
    for (int i = 0; i < threads; ++i)
      wait(NULL);
    for (size_t i = 0; i < count; ++i)
      record(verdicts[i], names[i]);
  } else if (threads <= 0) {
    /* One at a time, each record made as soon as its file is read. */
    for (size_t i = 0; i < count; ++i)
      record(examine(names[i]), names[i]);
  } else {
    pthread_t ids[256];
    if (threads > 256) threads = 256;
    for (int i = 0; i < threads; ++i)
      pthread_create(&ids[i], NULL, worker, NULL);
    for (int i = 0; i < threads; ++i)
      pthread_join(ids[i], NULL);
    for (size_t i = 0; i < count; ++i)
      record(verdicts[i], names[i]);
  }
  flush();
  return 0;
}

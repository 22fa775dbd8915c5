/* The io_uring floor: what one thread can do for many names when the
   kernel opens, reads and closes many files at once. Like scan_floor.c it
   reads the names from the list file given (one a line), reads 45 bytes of
   each, and writes a short record for each in the order of the names; but
   each file is one linked chain of three requests (open into a slot of the
   ring's own file table, read 45 bytes through that slot, close the slot),
   and up to DEPTH chains are in flight at once (-d DEPTH, 256 unless
   given). Raw system calls, no library beyond the C library.

   It tells whether io_uring would pay over threads on this machine's disk;
   it exits 3 when the kernel refuses io_uring. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <linux/io_uring.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "floor_common.h"

enum { kProbe = 45, kMaxDepth = 4096 };

static int ringSetup(unsigned entries, struct io_uring_params* params) {
  return (int)syscall(__NR_io_uring_setup, entries, params);
}

static int ringEnter(int ring, unsigned submit, unsigned wait, unsigned flags) {
  return (int)syscall(__NR_io_uring_enter, ring, submit, wait, flags, NULL, 0);
}

static int ringRegister(int ring, unsigned opcode, void* arg, unsigned count) {
  return (int)syscall(__NR_io_uring_register, ring, opcode, arg, count);
}

/* The ring's shared memory, as the kernel lays it out. */
static struct {
  int fd;
  unsigned *sqHead, *sqTail, *sqMask, *sqArray;
  unsigned *cqHead, *cqTail, *cqMask;
  struct io_uring_sqe* sqes;
  struct io_uring_cqe* cqes;
  unsigned pending; /* requests queued and not yet submitted */
} ring;

static void* mapRing(size_t size, off_t offset) {
  void* at = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring.fd, offset);
  if (at == MAP_FAILED) exit(3);
  return at;
}

static void openRing(unsigned entries) {
  struct io_uring_params params;
  memset(&params, 0, sizeof params);
  params.flags = IORING_SETUP_CQSIZE;
  params.cq_entries = entries * 2;
  ring.fd = ringSetup(entries, &params);
  if (ring.fd < 0) exit(3);
  char* sq =
      mapRing(params.sq_off.array + params.sq_entries * sizeof(unsigned), IORING_OFF_SQ_RING);
  char* cq = mapRing(params.cq_off.cqes + params.cq_entries * sizeof(struct io_uring_cqe),
                     IORING_OFF_CQ_RING);
  ring.sqHead = (unsigned*)(sq + params.sq_off.head);
  ring.sqTail = (unsigned*)(sq + params.sq_off.tail);
  ring.sqMask = (unsigned*)(sq + params.sq_off.ring_mask);
  ring.sqArray = (unsigned*)(sq + params.sq_off.array);
  ring.cqHead = (unsigned*)(cq + params.cq_off.head);
  ring.cqTail = (unsigned*)(cq + params.cq_off.tail);
  ring.cqMask = (unsigned*)(cq + params.cq_off.ring_mask);
  ring.cqes = (struct io_uring_cqe*)(cq + params.cq_off.cqes);
  ring.sqes = mapRing(params.sq_entries * sizeof(struct io_uring_sqe), IORING_OFF_SQES);
}

/* The next free request, cleared; the ring has room for every one queued
   between two submissions. */
static struct io_uring_sqe* nextRequest(void) {
  unsigned tail = *ring.sqTail + ring.pending;
  unsigned index = tail & *ring.sqMask;
  struct io_uring_sqe* sqe = &ring.sqes[index];
  memset(sqe, 0, sizeof *sqe);
  ring.sqArray[index] = index;
  ++ring.pending;
  return sqe;
}

static void submitAndWait(unsigned wait) {
  atomic_store_explicit((_Atomic unsigned*)ring.sqTail, *ring.sqTail + ring.pending,
                        memory_order_release);
  unsigned submit = ring.pending;
  ring.pending = 0;
  if (ringEnter(ring.fd, submit, wait, wait ? IORING_ENTER_GETEVENTS : 0) < 0) exit(3);
}

static char** names;
static unsigned char* verdicts;
static unsigned char (*probes)[kProbe];
static int *opened, *got; /* per slot: what the open and the read answered */
static size_t* slotName;

/* Queues the chain of one name into slot: open into the slot's file, read,
   close. The user data says the slot and the request's place in the chain. */
static void queueChain(unsigned slot, size_t at) {
  slotName[slot] = at;
  struct io_uring_sqe* open = nextRequest();
  open->opcode = IORING_OP_OPENAT;
  open->fd = AT_FDCWD;
  open->addr = (unsigned long)names[at];
  open->open_flags = O_RDONLY | O_NOCTTY | O_NONBLOCK; /* a slot of the ring is never inherited */
  open->file_index = slot + 1;
  open->flags = IOSQE_IO_LINK;
  open->user_data = (unsigned long long)slot * 4 + 0;
  struct io_uring_sqe* read = nextRequest();
  read->opcode = IORING_OP_READ;
  read->fd = (int)slot;
  read->addr = (unsigned long)probes[slot];
  read->len = kProbe;
  read->off = 0;
  read->flags = IOSQE_FIXED_FILE | IOSQE_IO_LINK;
  read->user_data = (unsigned long long)slot * 4 + 1;
  struct io_uring_sqe* close = nextRequest();
  close->opcode = IORING_OP_CLOSE;
  close->file_index = slot + 1;
  close->user_data = (unsigned long long)slot * 4 + 2;
}

int main(int argc, char** argv) {
  unsigned depth = 256;
  if (argc == 4 && strcmp(argv[1], "-d") == 0) {
    depth = (unsigned)atoi(argv[2]);
    argv += 2;
    argc -= 2;
  }
  if (argc != 2 || depth == 0 || depth > kMaxDepth) return 2;
  size_t count = 0;
  names = readNames(argv[1], &count);
  if (names == NULL) return 2;
  verdicts = malloc(count + 1);
  probes = malloc(depth * sizeof *probes);
  opened = malloc(depth * sizeof *opened);
  got = malloc(depth * sizeof *got);
  slotName = malloc(depth * sizeof *slotName);

  /* Three requests a chain in flight; the file table has one slot a chain. */
  unsigned entries = 1;
  while (entries < depth * 3)
    entries *= 2;
  openRing(entries);
  int* table = malloc(depth * sizeof *table);
  for (unsigned i = 0; i < depth; ++i)
    table[i] = -1;
  if (ringRegister(ring.fd, IORING_REGISTER_FILES, table, depth) < 0) exit(3);

  unsigned freeSlots[kMaxDepth];
  unsigned freeCount = 0;
  for (unsigned i = depth; i > 0; --i)
    freeSlots[freeCount++] = i - 1;
  size_t given = 0, decided = 0, written = 0;
  unsigned char* done = calloc(count + 1, 1);
  while (decided < count) {
    while (freeCount > 0 && given < count)
      queueChain(freeSlots[--freeCount], given++);
    submitAndWait(1);
    unsigned head = *ring.cqHead;
    unsigned tail = atomic_load_explicit((_Atomic unsigned*)ring.cqTail, memory_order_acquire);
    for (; head != tail; ++head) {
      struct io_uring_cqe* cqe = &ring.cqes[head & *ring.cqMask];
      unsigned slot = (unsigned)(cqe->user_data / 4);
      unsigned step = (unsigned)(cqe->user_data % 4);
      if (step == 0) {
        opened[slot] = cqe->res;
      } else if (step == 1) {
        got[slot] = cqe->res;
      } else {
        /* The close ends the chain (cancelled when the open failed). */
        size_t at = slotName[slot];
        const unsigned char* probe = probes[slot];
        verdicts[at] = opened[slot] < 0                                     ? 99
                       : got[slot] < 0                                      ? 255
                       : got[slot] > 4 && probe[0] == 'P' && probe[4] >= 20 ? 0
                                                                            : 98;
        done[at] = 1;
        ++decided;
        freeSlots[freeCount++] = slot;
      }
    }
    atomic_store_explicit((_Atomic unsigned*)ring.cqHead, head, memory_order_release);
    while (written < count && done[written]) {
      record(verdicts[written], names[written]);
      ++written;
    }
  }
  flush();
  return 0;
}

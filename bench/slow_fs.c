/* A model of slow storage for the benchmark: a read-only FUSE file system
   that shows a source directory as it is and answers each request about a
   name, its attributes, its data or a directory's entries only after a fixed
   delay, as a disk or a file server far away would.

     slow_fs DELAY_US SOURCE MOUNTPOINT

   runs in the foreground until MOUNTPOINT is unmounted, then writes the
   number of requests of each kind it answered to standard error.

   So that every request reaches it, and none waits for another: the kernel
   keeps no name or attribute for any time (entry, attribute and negative
   timeouts 0), no data (direct I/O on every open file), and up to
   kMaxThreads requests are answered at once, each on a thread of its own
   that sleeps for the delay. Releases and forgets are answered at once:
   they wait for nothing on a real store either. Anything that would change
   the tree is refused with EROFS, and the file system is mounted read-only.

   Parallel directory operations are asked for at init, but libfuse 3.14
   (Debian 12's) leaves them out of its reply to the kernel, which then
   makes the lookups of names it does not know yet in one directory wait
   for each other: the first pass over a tree goes one name at a time. The
   names it knows are checked again (timeout 0) without that wait. */
#define FUSE_USE_VERSION 312
#define _GNU_SOURCE

#include <fuse_lowlevel.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <limits.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

enum { kMaxThreads = 512, kBuckets = 1 << 16, kMostDelayUs = 10 * 1000 * 1000 };

/* One name of the source tree the kernel knows, by its device and inode: a
   descriptor opened with O_PATH, and the lookups the kernel has not yet
   forgotten. */
struct node {
  dev_t dev;
  ino_t ino;
  int fd;
  uint64_t lookups;
  struct node* next;
};

/* An open directory: its stream, and an entry read from it that did not
   fit into the last reply, to be given first in the next. */
struct open_dir {
  DIR* stream;
  off_t offset;
  struct dirent* pending;
};

static struct timespec delay;
static struct node root;
static struct node* buckets[kBuckets];
static pthread_mutex_t nodes_lock = PTHREAD_MUTEX_INITIALIZER;

enum { kLookup, kGetattr, kReadlink, kOpen, kRead, kOpendir, kReaddir, kKinds };
static const char* const kind_names[kKinds] = {"lookup", "getattr", "readlink", "open",
                                               "read",   "opendir", "readdir"};
static atomic_ulong answered[kKinds];

/* Waits the delay of one request of the kind given, and counts it. */
static void wait_delay(int kind) {
  atomic_fetch_add_explicit(&answered[kind], 1, memory_order_relaxed);
  struct timespec left = delay;
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
  }
}

static struct node* node_of(fuse_ino_t ino) {
  return ino == FUSE_ROOT_ID ? &root : (struct node*)(uintptr_t)ino;
}

static fuse_ino_t id_of(struct node* node) {
  return node == &root ? FUSE_ROOT_ID : (fuse_ino_t)(uintptr_t)node;
}

static size_t bucket_of(dev_t dev, ino_t ino) {
  return (size_t)((ino * 0x9E3779B97F4A7C15u) ^ dev) % kBuckets;
}

/* The node of the name open as fd (which it takes, or closes when the node
   is known already) with attributes *st, one more lookup counted on it;
   NULL when out of memory (fd closed). */
static struct node* remember(int fd, const struct stat* st) {
  pthread_mutex_lock(&nodes_lock);
  struct node** slot = &buckets[bucket_of(st->st_dev, st->st_ino)];
  struct node* node = *slot;
  while (node != NULL && (node->dev != st->st_dev || node->ino != st->st_ino))
    node = node->next;
  if (node != NULL) {
    close(fd);
  } else if ((node = calloc(1, sizeof *node)) != NULL) {
    node->dev = st->st_dev;
    node->ino = st->st_ino;
    node->fd = fd;
    node->next = *slot;
    *slot = node;
  } else {
    close(fd);
  }
  if (node != NULL) ++node->lookups;
  pthread_mutex_unlock(&nodes_lock);
  return node;
}

/* Takes count lookups off the node of ino; frees it at none left. */
static void forget_node(fuse_ino_t ino, uint64_t count) {
  struct node* node = node_of(ino);
  pthread_mutex_lock(&nodes_lock);
  node->lookups -= count < node->lookups ? count : node->lookups;
  if (node->lookups == 0 && node != &root) {
    struct node** slot = &buckets[bucket_of(node->dev, node->ino)];
    while (*slot != node)
      slot = &(*slot)->next;
    *slot = node->next;
    close(node->fd);
    free(node);
  }
  pthread_mutex_unlock(&nodes_lock);
}

static void sf_init(void* data, struct fuse_conn_info* conn) {
  (void)data;
  if (conn->capable & FUSE_CAP_PARALLEL_DIROPS) conn->want |= FUSE_CAP_PARALLEL_DIROPS;
  conn->want &= ~(unsigned)(FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO);
}

static void sf_lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
  wait_delay(kLookup);
  /* The kernel resolves "." and ".." itself; refused here all the same, so
     that no lookup leads out of the source tree. */
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
    fuse_reply_err(req, ENOENT);
    return;
  }
  struct fuse_entry_param entry;
  memset(&entry, 0, sizeof entry);
  int fd = openat(node_of(parent)->fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    fuse_reply_err(req, errno);
    return;
  }
  if (fstatat(fd, "", &entry.attr, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
    int error = errno;
    close(fd);
    fuse_reply_err(req, error);
    return;
  }
  struct node* node = remember(fd, &entry.attr);
  if (node == NULL) {
    fuse_reply_err(req, ENOMEM);
    return;
  }
  entry.ino = id_of(node);
  if (fuse_reply_entry(req, &entry) != 0) forget_node(entry.ino, 1);
}

static void sf_forget(fuse_req_t req, fuse_ino_t ino, uint64_t count) {
  forget_node(ino, count);
  fuse_reply_none(req);
}

static void sf_forget_multi(fuse_req_t req, size_t count, struct fuse_forget_data* forgets) {
  for (size_t i = 0; i < count; ++i)
    forget_node(forgets[i].ino, forgets[i].nlookup);
  fuse_reply_none(req);
}

static void sf_getattr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  (void)fi;
  wait_delay(kGetattr);
  struct stat st;
  if (fstatat(node_of(ino)->fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0)
    fuse_reply_err(req, errno);
  else
    fuse_reply_attr(req, &st, 0);
}

static void sf_readlink(fuse_req_t req, fuse_ino_t ino) {
  wait_delay(kReadlink);
  char target[PATH_MAX + 1];
  ssize_t length = readlinkat(node_of(ino)->fd, "", target, sizeof target);
  if (length < 0) {
    fuse_reply_err(req, errno);
  } else if ((size_t)length >= sizeof target) {
    fuse_reply_err(req, ENAMETOOLONG);
  } else {
    target[length] = 0;
    fuse_reply_readlink(req, target);
  }
}

/* Opens the node of ino again through /proc, with flags. */
static int reopen(fuse_ino_t ino, int flags) {
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", node_of(ino)->fd);
  return open(path, flags | O_CLOEXEC);
}

static void sf_open(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  wait_delay(kOpen);
  if ((fi->flags & O_ACCMODE) != O_RDONLY || (fi->flags & (O_TRUNC | O_CREAT)) != 0) {
    fuse_reply_err(req, EROFS);
    return;
  }
  int fd = reopen(ino, O_RDONLY | (fi->flags & O_NONBLOCK));
  if (fd < 0) {
    fuse_reply_err(req, errno);
    return;
  }
  fi->fh = (uint64_t)fd;
  fi->direct_io = 1;
  fi->keep_cache = 0;
  if (fuse_reply_open(req, fi) != 0) close(fd);
}

static void sf_read(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset,
                    struct fuse_file_info* fi) {
  (void)ino;
  wait_delay(kRead);
  struct fuse_bufvec data = FUSE_BUFVEC_INIT(size);
  data.buf[0].flags = (enum fuse_buf_flags)(FUSE_BUF_IS_FD | FUSE_BUF_FD_SEEK);
  data.buf[0].fd = (int)fi->fh;
  data.buf[0].pos = offset;
  fuse_reply_data(req, &data, FUSE_BUF_SPLICE_MOVE);
}

static void sf_release(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  (void)ino;
  close((int)fi->fh);
  fuse_reply_err(req, 0);
}

static void sf_opendir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  wait_delay(kOpendir);
  struct open_dir* dir = calloc(1, sizeof *dir);
  if (dir == NULL) {
    fuse_reply_err(req, ENOMEM);
    return;
  }
  int fd = openat(node_of(ino)->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || (dir->stream = fdopendir(fd)) == NULL) {
    int error = errno;
    if (fd >= 0) close(fd);
    free(dir);
    fuse_reply_err(req, error);
    return;
  }
  fi->fh = (uint64_t)(uintptr_t)dir;
  if (fuse_reply_open(req, fi) != 0) {
    closedir(dir->stream);
    free(dir);
  }
}

static void sf_readdir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset,
                       struct fuse_file_info* fi) {
  (void)ino;
  wait_delay(kReaddir);
  struct open_dir* dir = (struct open_dir*)(uintptr_t)fi->fh;
  char* reply = malloc(size);
  if (reply == NULL) {
    fuse_reply_err(req, ENOMEM);
    return;
  }
  if (offset != dir->offset) {
    seekdir(dir->stream, offset);
    dir->pending = NULL;
    dir->offset = offset;
  }
  size_t used = 0;
  for (;;) {
    if (dir->pending == NULL) {
      errno = 0;
      dir->pending = readdir(dir->stream);
      if (dir->pending == NULL) {
        if (errno != 0 && used == 0) {
          int error = errno;
          free(reply);
          fuse_reply_err(req, error);
          return;
        }
        break;
      }
    }
    struct stat st;
    memset(&st, 0, sizeof st);
    st.st_ino = dir->pending->d_ino;
    st.st_mode = (mode_t)(dir->pending->d_type << 12);
    size_t length = fuse_add_direntry(req, reply + used, size - used, dir->pending->d_name, &st,
                                      dir->pending->d_off);
    if (length > size - used) break;
    used += length;
    dir->offset = dir->pending->d_off;
    dir->pending = NULL;
  }
  fuse_reply_buf(req, reply, used);
  free(reply);
}

static void sf_releasedir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  (void)ino;
  struct open_dir* dir = (struct open_dir*)(uintptr_t)fi->fh;
  closedir(dir->stream);
  free(dir);
  fuse_reply_err(req, 0);
}

static void sf_statfs(fuse_req_t req, fuse_ino_t ino) {
  struct statvfs st;
  if (fstatvfs(node_of(ino)->fd, &st) != 0)
    fuse_reply_err(req, errno);
  else
    fuse_reply_statfs(req, &st);
}

/* What would change the tree: refused. */
static void refuse_setattr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int to_set,
                           struct fuse_file_info* fi) {
  (void)ino, (void)attr, (void)to_set, (void)fi;
  fuse_reply_err(req, EROFS);
}
static void refuse_mknod(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode,
                         dev_t rdev) {
  (void)parent, (void)name, (void)mode, (void)rdev;
  fuse_reply_err(req, EROFS);
}
static void refuse_mkdir(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode) {
  (void)parent, (void)name, (void)mode;
  fuse_reply_err(req, EROFS);
}
static void refuse_unlink(fuse_req_t req, fuse_ino_t parent, const char* name) {
  (void)parent, (void)name;
  fuse_reply_err(req, EROFS);
}
static void refuse_symlink(fuse_req_t req, const char* link, fuse_ino_t parent, const char* name) {
  (void)link, (void)parent, (void)name;
  fuse_reply_err(req, EROFS);
}
static void refuse_rename(fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t newparent,
                          const char* newname, unsigned int flags) {
  (void)parent, (void)name, (void)newparent, (void)newname, (void)flags;
  fuse_reply_err(req, EROFS);
}
static void refuse_link(fuse_req_t req, fuse_ino_t ino, fuse_ino_t newparent, const char* newname) {
  (void)ino, (void)newparent, (void)newname;
  fuse_reply_err(req, EROFS);
}
static void refuse_write(fuse_req_t req, fuse_ino_t ino, const char* buf, size_t size, off_t off,
                         struct fuse_file_info* fi) {
  (void)ino, (void)buf, (void)size, (void)off, (void)fi;
  fuse_reply_err(req, EROFS);
}
static void refuse_create(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode,
                          struct fuse_file_info* fi) {
  (void)parent, (void)name, (void)mode, (void)fi;
  fuse_reply_err(req, EROFS);
}

static const struct fuse_lowlevel_ops operations = {
    .init = sf_init,
    .lookup = sf_lookup,
    .forget = sf_forget,
    .forget_multi = sf_forget_multi,
    .getattr = sf_getattr,
    .readlink = sf_readlink,
    .open = sf_open,
    .read = sf_read,
    .release = sf_release,
    .opendir = sf_opendir,
    .readdir = sf_readdir,
    .releasedir = sf_releasedir,
    .statfs = sf_statfs,
    .setattr = refuse_setattr,
    .mknod = refuse_mknod,
    .mkdir = refuse_mkdir,
    .unlink = refuse_unlink,
    .rmdir = refuse_unlink,
    .symlink = refuse_symlink,
    .rename = refuse_rename,
    .link = refuse_link,
    .write = refuse_write,
    .create = refuse_create,
};

/* The delay in microseconds DELAY_US gives: decimal digits only, at most
   kMostDelayUs; -1 otherwise. */
static long parse_delay(const char* text) {
  long value = 0;
  if (*text == 0) return -1;
  for (; *text != 0; ++text) {
    if (*text < '0' || *text > '9') return -1;
    value = value * 10 + (*text - '0');
    if (value > kMostDelayUs) return -1;
  }
  return value;
}

int main(int argc, char** argv) {
  long delay_us = argc == 4 ? parse_delay(argv[1]) : -1;
  if (delay_us < 0) {
    fprintf(stderr, "usage: slow_fs DELAY_US SOURCE MOUNTPOINT (DELAY_US at most %d)\n",
            kMostDelayUs);
    return 2;
  }
  delay.tv_sec = delay_us / 1000000;
  delay.tv_nsec = (delay_us % 1000000) * 1000;
  /* The sleeps end when asked, not up to 50 us later. */
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

  root.fd = open(argv[2], O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (root.fd < 0 || fstat(root.fd, &st) != 0) {
    perror(argv[2]);
    return 1;
  }
  root.dev = st.st_dev;
  root.ino = st.st_ino;
  root.lookups = 1;
  buckets[bucket_of(root.dev, root.ino)] = &root;

  char* options[] = {argv[0], "-o", "ro,fsname=slow_fs,subtype=slow_fs", NULL};
  struct fuse_args args = FUSE_ARGS_INIT(3, options);
  struct fuse_session* session = fuse_session_new(&args, &operations, sizeof operations, NULL);
  if (session == NULL) return 1;
  int status = 1;
  if (fuse_set_signal_handlers(session) == 0) {
    if (fuse_session_mount(session, argv[3]) == 0) {
      struct fuse_loop_config* loop = fuse_loop_cfg_create();
      fuse_loop_cfg_set_max_threads(loop, kMaxThreads);
      /* Threads that finish a request stay for the next: none is made
         again for each burst. */
      fuse_loop_cfg_set_idle_threads(loop, kMaxThreads);
      status = fuse_session_loop_mt(session, loop) == 0 ? 0 : 1;
      fuse_loop_cfg_destroy(loop);
      fuse_session_unmount(session);
      for (int kind = 0; kind < kKinds; ++kind)
        fprintf(stderr, "%s%s %lu", kind == 0 ? "answered: " : ", ", kind_names[kind],
                atomic_load(&answered[kind]));
      fprintf(stderr, "\n");
    }
    fuse_remove_signal_handlers(session);
  }
  fuse_session_destroy(session);
  return status;
}

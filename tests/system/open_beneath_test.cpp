// Opening beneath a directory, both ways (openat2, and part by part where
// the kernel has none), on a real tree: no symbolic link is followed at
// any part, and no path leaves the directory.
#include "system/open_beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace vorka {
namespace {

// t/d/f, t/d/sub/, t/link-to-d -> d, t/d/link-to-f -> f, and /tmp's own
// outside/f reached by t/out -> ../outside.
class Tree {
 public:
  Tree() {
    char pattern[] = "/tmp/vorka-beneath-XXXXXX";
    root_ = mkdtemp(pattern);
    for (const char* directory : {"/t", "/t/d", "/t/d/sub", "/outside"}) {
      mkdir((root_ + directory).c_str(), 0700);
    }
    for (const char* file : {"/t/d/f", "/outside/f"}) {
      close(open((root_ + file).c_str(), O_CREAT | O_WRONLY, 0600));
    }
    EXPECT_EQ(symlink("d", (root_ + "/t/link-to-d").c_str()), 0);
    EXPECT_EQ(symlink("f", (root_ + "/t/d/link-to-f").c_str()), 0);
    EXPECT_EQ(symlink("../outside", (root_ + "/t/out").c_str()), 0);
    handle_ = open((root_ + "/t").c_str(), O_RDONLY | O_DIRECTORY);
  }
  ~Tree() {
    close(handle_);
    EXPECT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
  }
  int handle() const { return handle_; }

 private:
  std::string root_;
  int handle_ = -1;
};

TEST(OpenBeneath, NoLinkFollowedAndNothingOutside) {
  struct Row {
    const char* relative;
    int flags;
    int error;  // 0: opened
  };
  const Row rows[] = {
      {"d/f", O_RDONLY, 0},
      {"d//f", O_RDONLY, 0},
      {"", O_RDONLY | O_DIRECTORY, 0},
      {"d/sub", O_RDONLY | O_DIRECTORY, 0},
      {"d/link-to-f", O_RDONLY, ELOOP},
      {"link-to-d/f", O_RDONLY, ELOOP},
      {"out/f", O_RDONLY, ELOOP},
      {"../outside/f", O_RDONLY, EXDEV},
      {"d/../../outside/f", O_RDONLY, EXDEV},
      {"/etc/passwd", O_RDONLY, EXDEV},
      {"d/gone", O_RDONLY, ENOENT},
      {"d/f/x", O_RDONLY, ENOTDIR},
      {"d/f", O_RDONLY | O_DIRECTORY, ENOTDIR},
  };
  const Tree tree;
  for (const bool partByPart : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(partByPart ? "part by part: " : "openat2: ") + row.relative);
      const int handle = partByPart ? openBeneathPartByPart(tree.handle(), row.relative, row.flags)
                                    : openBeneath(tree.handle(), row.relative, row.flags);
      if (row.error == 0) {
        EXPECT_GE(handle, 0) << -handle;
      } else {
        EXPECT_EQ(handle, -row.error);
      }
      if (handle >= 0) {
        EXPECT_NE(fcntl(handle, F_GETFD) & FD_CLOEXEC, 0);
        close(handle);
      }
    }
  }
}

}  // namespace
}  // namespace vorka

// The walk of -r on a tree far deeper than a small stack could hold as
// nested calls: the same records, in the same order, at any depth.
#include "scan/names/tree_walk.h"

#include <pthread.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/fake_system.h"

namespace vorka {
namespace {

constexpr std::size_t kDepth = 10000;

// A chain t/d/d/.../d of kDepth directories below t, each holding z.zip
// and the next d (the deepest only z.zip): answered from the length of the
// path asked for, so that the tree takes no memory.
class DeepTree final : public testing::FakeFileSystem {
 public:
  explicit DeepTree(testing::CallLog& log) : FakeFileSystem(log) {}

  int listDirectoryBeneath(int, const char* relative, DirectoryListing& into, bool) override {
    // The path beneath t: "" for t, "d" for t/d, "d/d" for t/d/d, ...
    const std::size_t length = std::strlen(relative) == 0 ? 1 : std::strlen(relative) + 2;
    if (length % 2 == 0) return ENOTDIR;
    into.add("z.zip", EntryKind::Regular);
    if ((length - 1) / 2 < kDepth) into.add("d", EntryKind::Directory);
    return 0;
  }
};

// What the walk of the deep tree gave.
struct DeepWalk {
  std::size_t visits = 0;
  bool inOrder = true;  // each path the expected one: deepest first, z.zip last in each
};

void* walkDeepTree(void* result) {
  auto& walk = *static_cast<DeepWalk*>(result);
  testing::CallLog log;
  DeepTree files(log);
  std::string deepest = "t";
  for (std::size_t i = 0; i < kDepth; ++i) deepest += "/d";
  const WalkRoot root{3, "t/"};
  walkTree(files, root, "t", WalkRules(), [&](const std::string& path, bool) {
    // The directory d is taken before z.zip, so the first visit is the
    // deepest z.zip and each one after it is a level higher.
    const std::size_t directory = 1 + 2 * (kDepth - walk.visits);
    walk.inOrder = walk.inOrder && path.size() == directory + 6 &&
                   path.compare(0, directory, deepest, 0, directory) == 0 &&
                   path.ends_with("/z.zip");
    ++walk.visits;
    return true;
  });
  return nullptr;
}

TEST(TreeWalk, DeepTreeOnASmallStack) {
  // 256 KiB of stack: ten thousand nested calls of a walk would need
  // several times that.
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  DeepWalk walk;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, walkDeepTree, &walk), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(walk.visits, kDepth + 1);
  EXPECT_TRUE(walk.inOrder);
}

}  // namespace
}  // namespace vorka

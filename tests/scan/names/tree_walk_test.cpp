// The walk of -r: on a tree far deeper than a small stack could hold as
// nested calls, the same records, in the same order, at any depth; and what
// its rules pass over (too deep, excluded, another file system), visited
// and listed by the walk alone and with listings made ahead of it.
#include "scan/names/tree_walk.h"

#include <pthread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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
  for (std::size_t i = 0; i < kDepth; ++i)
    deepest += "/d";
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

// A tree of every kind of entry the rules tell apart, on device 1 but for
// t/mnt, a file system of its own (device 2):
//   t/ .hid.arj a.arj z.bak link(symbolic link)
//     deep/ b.arj  deeper/ c.arj  deepest/ d.arj
//     mnt/ m.arj  inner/ i.arj
//     skip/ s.arj  sub/ u.arj
void plantRuledTree(testing::FakeFileSystem& files) {
  using testing::DirectoryEntry;
  const auto file = [](const char* name) { return DirectoryEntry{name, EntryKind::Regular}; };
  const auto directory = [](const char* name) {
    return DirectoryEntry{name, EntryKind::Directory};
  };
  // In no order: the walk sorts them.
  files.listings["t"] = {file("z.bak"),
                         directory("skip"),
                         file("a.arj"),
                         directory("mnt"),
                         DirectoryEntry{"link", EntryKind::SymbolicLink},
                         directory("deep"),
                         file(".hid.arj")};
  files.listings["t/deep"] = {directory("deeper"), file("b.arj")};
  files.listings["t/deep/deeper"] = {file("c.arj"), directory("deepest")};
  files.listings["t/deep/deeper/deepest"] = {file("d.arj")};
  files.listings["t/mnt"] = {file("m.arj"), directory("inner")};
  files.listings["t/mnt/inner"] = {file("i.arj")};
  files.listings["t/skip"] = {file("s.arj"), directory("sub")};
  files.listings["t/skip/sub"] = {file("u.arj")};
  files.devices["t"] = 1;
  files.devices["t/mnt"] = 2;
}

// Listings made ahead of the walk, as the walk aside has them made: each
// directory entered has its subdirectories that the walk enters listed at
// once, through the same files, and handed over when the walk takes them.
class ListingsMadeAhead final : public WalkListings {
 public:
  ListingsMadeAhead(FileSystem& files, const WalkRoot& root, bool withDevice)
      : files_(files), root_(root), withDevice_(withDevice) {}

  std::optional<int> take(const std::string& relative, DirectoryListing& into) override {
    const auto made = made_.find(relative);
    if (made == made_.end()) return std::nullopt;
    into = std::move(made->second.listing);
    const int answer = made->second.answer;
    made_.erase(made);
    return answer;
  }
  void entered(const std::string& relative, const DirectoryListing& entries,
               const EntersEntry& enters) override {
    const std::string prefix = relative.empty() ? "" : relative + "/";
    for (std::size_t at = 0; at < entries.size(); ++at) {
      if (!enters(at)) continue;
      const std::string next = prefix + std::string(entries.name(at));
      Made& made = made_[next];
      made.answer =
          files_.listDirectoryBeneath(root_.handle, next.c_str(), made.listing, withDevice_);
      made.listing.sortByName();
    }
  }

 private:
  struct Made {
    DirectoryListing listing;
    int answer = 0;
  };
  FileSystem& files_;
  const WalkRoot& root_;
  bool withDevice_;
  std::map<std::string, Made> made_;
};

struct RuledWalkRow {
  const char* name;
  const char* path;  // the name walked
  int maxDepth;
  std::vector<std::string_view> excludes;
  bool oneFileSystem;
  std::vector<std::string> visits;    // in order; "=PATH" for the name visited itself
  std::vector<std::string> listings;  // every directory listed, in byte order
};

const RuledWalkRow kRuledWalks[] = {
    {"no rules",
     "t",
     kEveryDepth,
     {},
     false,
     {"t/.hid.arj", "t/a.arj", "t/deep/b.arj", "t/deep/deeper/c.arj", "t/deep/deeper/deepest/d.arj",
      "t/mnt/inner/i.arj", "t/mnt/m.arj", "t/skip/s.arj", "t/skip/sub/u.arj", "t/z.bak"},
     {"t", "t/deep", "t/deep/deeper", "t/deep/deeper/deepest", "t/mnt", "t/mnt/inner", "t/skip",
      "t/skip/sub"}},
    {"depth 0: the name examined as a name, nothing listed", "t", 0, {}, false, {"=t"}, {}},
    {"depth 1: the name's entries, no subdirectory listed",
     "t",
     1,
     {},
     false,
     {"t/.hid.arj", "t/a.arj", "t/z.bak"},
     {"t"}},
    {"depth 2",
     "t",
     2,
     {},
     false,
     {"t/.hid.arj", "t/a.arj", "t/deep/b.arj", "t/mnt/m.arj", "t/skip/s.arj", "t/z.bak"},
     {"t", "t/deep", "t/mnt", "t/skip"}},
    {"depth 3: the deepest directory not listed",
     "t",
     3,
     {},
     false,
     {"t/.hid.arj", "t/a.arj", "t/deep/b.arj", "t/deep/deeper/c.arj", "t/mnt/inner/i.arj",
      "t/mnt/m.arj", "t/skip/s.arj", "t/skip/sub/u.arj", "t/z.bak"},
     {"t", "t/deep", "t/deep/deeper", "t/mnt", "t/mnt/inner", "t/skip", "t/skip/sub"}},
    {"depth counted from the name walked", "t/deep", 1, {}, false, {"t/deep/b.arj"}, {"t/deep"}},
    {"an excluded directory is neither listed nor visited",
     "t",
     kEveryDepth,
     {"skip"},
     false,
     {"t/.hid.arj", "t/a.arj", "t/deep/b.arj", "t/deep/deeper/c.arj", "t/deep/deeper/deepest/d.arj",
      "t/mnt/inner/i.arj", "t/mnt/m.arj", "t/z.bak"},
     {"t", "t/deep", "t/deep/deeper", "t/deep/deeper/deepest", "t/mnt", "t/mnt/inner"}},
    {"excluded files, their directories still walked; * matches a leading dot",
     "t",
     kEveryDepth,
     {"*.arj"},
     false,
     {"t/z.bak"},
     {"t", "t/deep", "t/deep/deeper", "t/deep/deeper/deepest", "t/mnt", "t/mnt/inner", "t/skip",
      "t/skip/sub"}},
    {"several globs, at any depth",
     "t",
     kEveryDepth,
     {"deep?*", "[bcu].arj", ".*"},
     false,
     {"t/a.arj", "t/mnt/inner/i.arj", "t/mnt/m.arj", "t/skip/s.arj", "t/z.bak"},
     {"t", "t/deep", "t/mnt", "t/mnt/inner", "t/skip", "t/skip/sub"}},
    {"the name walked is never excluded",
     "t",
     kEveryDepth,
     {"t", "deep"},
     false,
     {"t/.hid.arj", "t/a.arj", "t/mnt/inner/i.arj", "t/mnt/m.arj", "t/skip/s.arj",
      "t/skip/sub/u.arj", "t/z.bak"},
     {"t", "t/mnt", "t/mnt/inner", "t/skip", "t/skip/sub"}},
    {"a glob with a slash matches the path below the name walked, case and all",
     "t",
     kEveryDepth,
     {"deep/b.arj", "T/a.arj", "A.ARJ", "SKIP/*"},
     false,
     {"t/.hid.arj", "t/a.arj", "t/deep/deeper/c.arj", "t/deep/deeper/deepest/d.arj",
      "t/mnt/inner/i.arj", "t/mnt/m.arj", "t/skip/s.arj", "t/skip/sub/u.arj", "t/z.bak"},
     {"t", "t/deep", "t/deep/deeper", "t/deep/deeper/deepest", "t/mnt", "t/mnt/inner", "t/skip",
      "t/skip/sub"}},
    {"a trailing slash: directories alone",
     "t",
     kEveryDepth,
     {"skip/", "a.arj/", "deeper//"},
     false,
     {"t/.hid.arj", "t/a.arj", "t/deep/b.arj", "t/mnt/inner/i.arj", "t/mnt/m.arj", "t/z.bak"},
     {"t", "t/deep", "t/mnt", "t/mnt/inner"}},
    {"an inner slash: * and ? match a slash too",
     "t",
     kEveryDepth,
     {"*/deepest", "mnt?inner/*"},
     false,
     {"t/.hid.arj", "t/a.arj", "t/deep/b.arj", "t/deep/deeper/c.arj", "t/mnt/m.arj", "t/skip/s.arj",
      "t/skip/sub/u.arj", "t/z.bak"},
     {"t", "t/deep", "t/deep/deeper", "t/mnt", "t/mnt/inner", "t/skip", "t/skip/sub"}},
    {"a leading slash anchors the glob at the name walked",
     "t",
     kEveryDepth,
     {"/sub", "/z.bak", "/deeper/", "/deep/deeper/"},
     false,
     {"t/.hid.arj", "t/a.arj", "t/deep/b.arj", "t/mnt/inner/i.arj", "t/mnt/m.arj", "t/skip/s.arj",
      "t/skip/sub/u.arj"},
     {"t", "t/deep", "t/mnt", "t/mnt/inner", "t/skip", "t/skip/sub"}},
    {"or the whole path, as its record names it, with the name walked",
     "t",
     kEveryDepth,
     {"t/a.arj", "t/skip", "t/deep/deeper/", "t/mnt/inner/*"},
     false,
     {"t/.hid.arj", "t/deep/b.arj", "t/mnt/m.arj", "t/z.bak"},
     {"t", "t/deep", "t/mnt", "t/mnt/inner"}},
    {"the path matched is the whole or the part below the name walked",
     "t/deep",
     kEveryDepth,
     {"deeper/deepest", "deep/b.arj"},
     false,
     {"t/deep/b.arj", "t/deep/deeper/c.arj"},
     {"t/deep", "t/deep/deeper"}},
    {"one file system: another device listed once, to learn it, and no more",
     "t",
     kEveryDepth,
     {},
     true,
     {"t/.hid.arj", "t/a.arj", "t/deep/b.arj", "t/deep/deeper/c.arj", "t/deep/deeper/deepest/d.arj",
      "t/skip/s.arj", "t/skip/sub/u.arj", "t/z.bak"},
     {"t", "t/deep", "t/deep/deeper", "t/deep/deeper/deepest", "t/mnt", "t/skip", "t/skip/sub"}},
    {"one file system: the device of the name walked",
     "t/mnt",
     kEveryDepth,
     {},
     true,
     {"t/mnt/inner/i.arj", "t/mnt/m.arj"},
     {"t/mnt", "t/mnt/inner"}},
    {"all three rules",
     "t",
     2,
     {"skip"},
     true,
     {"t/.hid.arj", "t/a.arj", "t/deep/b.arj", "t/z.bak"},
     {"t", "t/deep", "t/mnt"}},
};

TEST(TreeWalk, RulesPassOverWhatTheyExclude) {
  for (const RuledWalkRow& row : kRuledWalks) {
    for (const bool ahead : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (ahead ? ", listed ahead" : ", the walk alone"));
      testing::CallLog log;
      testing::FakeFileSystem files(log);
      plantRuledTree(files);
      ScanOptions options;
      options.maxDepth = row.maxDepth;
      options.excludes = row.excludes;
      options.oneFileSystem = row.oneFileSystem;
      const WalkRules rules(options);
      const OpenAnswer opened = files.openDirectory(row.path);
      ASSERT_GE(opened.handle, 0);
      const WalkRoot root{opened.handle, walkPrefix(row.path)};
      ListingsMadeAhead madeAhead(files, root, row.oneFileSystem);
      std::vector<std::string> visits;
      EXPECT_TRUE(walkTree(
          files, root, row.path, rules,
          [&](const std::string& path, bool found) {
            visits.push_back(found ? path : "=" + path);
            return true;
          },
          {}, ahead ? &madeAhead : nullptr));
      EXPECT_EQ(visits, row.visits);
      std::vector<std::string> listed;
      long devicesAsked = 0;
      for (const std::string& call : log) {
        if (call.starts_with("list ")) listed.push_back(call.substr(5));
        if (call.starts_with("device ")) ++devicesAsked;
      }
      std::sort(listed.begin(), listed.end());
      EXPECT_EQ(listed, row.listings);
      // Each listing tells its device only when the rules need it.
      EXPECT_EQ(devicesAsked, row.oneFileSystem ? static_cast<long>(listed.size()) : 0);
    }
  }
}

}  // namespace
}  // namespace vorka

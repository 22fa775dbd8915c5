// Listings made ahead of a walk: the entries a listing holds count against
// the most that may be held only until the walk takes it, so that a walk
// of wide directories goes on having them listed ahead.
#include "scan/names/listings_ahead.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_system.h"

namespace vorka {
namespace {

// More than half the entries that listings not yet taken may hold.
constexpr std::size_t kWide = ListingsAhead::kMostHeldEntries / 2 + 1;

// Every directory holds kWide regular files.
class WideDirectories final : public testing::FakeFileSystem {
 public:
  explicit WideDirectories(testing::CallLog& log) : FakeFileSystem(log) {}

  int listDirectoryBeneath(int, const char*, DirectoryListing& into, bool) override {
    for (std::size_t at = 0; at < kWide; ++at)
      into.add("f" + std::to_string(at), EntryKind::Regular);
    return 0;
  }
};

TEST(ListingsAhead, ATakenListingsEntriesAreNoLongerHeld) {
  testing::CallLog log;
  WideDirectories system(log);
  DescriptorGate gate;
  const WalkRoot root{3, "t/"};
  ListingsAhead ahead(system, gate, root, false);
  for (const char* directory : {"a", "b", "c"}) {
    SCOPED_TRACE(directory);
    ASSERT_TRUE(ahead.ask(directory)) << "the listings taken before hold nothing";
    DirectoryListing listing;
    ASSERT_EQ(ahead.take(directory, listing), 0);
    EXPECT_EQ(listing.size(), kWide);
  }
}

}  // namespace
}  // namespace vorka

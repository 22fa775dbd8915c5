// The window of names in flight, on one thread: names are taken in the
// order given, decided in any order, and passed on in the order given; a
// slot is used again for the name a window later, and only then.
#include "scan/engine/ordered_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vorka {
namespace {

TEST(OrderedWindow, TakenInOrderDecidedInAnyOrderPassedOnInOrder) {
  OrderedWindow window;
  EXPECT_FALSE(window.anyInFlight());
  EXPECT_FALSE(window.take());
  for (const char* name : {"a", "b", "c"})
    window.give(name, NameSource::Given);
  EXPECT_EQ(window.untaken(), 3u);
  EXPECT_EQ(window.take(), 0u);
  EXPECT_EQ(window.take(), 1u);
  EXPECT_EQ(window.take(), 2u);
  EXPECT_FALSE(window.take());
  EXPECT_FALSE(window.anyUntaken());
  EXPECT_EQ(window.slot(2).name.name, "c");

  window.slot(2).state.store(SlotState::Parked);
  window.slot(0).state.store(SlotState::Decided);
  ASSERT_TRUE(window.anyInFlight());
  EXPECT_EQ(window.leadingNumber(), 0u);
  EXPECT_EQ(window.leading().name.name, "a");
  window.passLeading();
  EXPECT_EQ(window.leading().name.name, "b");
  EXPECT_EQ(window.leading().state.load(), SlotState::Waiting) << "b leads, undecided";
  window.slot(1).state.store(SlotState::Deferred);
  window.passLeading();
  EXPECT_EQ(window.leading().state.load(), SlotState::Parked);
  window.passLeading();
  EXPECT_FALSE(window.anyInFlight());
}

TEST(OrderedWindow, FullAtItsSizeAndEachSlotUsedAgainAWindowLater) {
  auto window = std::make_unique<OrderedWindow>();
  const std::size_t size = OrderedWindow::kSize;
  for (std::size_t i = 0; i < size; ++i) {
    ASSERT_FALSE(window->full()) << i;
    window->give(std::to_string(i), NameSource::Walk);
  }
  EXPECT_TRUE(window->full());
  while (window->take()) {
  }
  // Every name has a slot of its own: across the pieces the slots are made
  // in, no two names share one while both are in flight.
  for (std::size_t i = 0; i < size; ++i)
    ASSERT_EQ(window->slot(i).name.name, std::to_string(i));
  window->slot(0).record = ScanRecord{};
  window->slot(0).state.store(SlotState::Decided);
  window->passLeading();
  EXPECT_FALSE(window->full());
  window->give("again", NameSource::Given);
  EXPECT_TRUE(window->full());
  EXPECT_EQ(&window->slot(size), &window->slot(0));
  EXPECT_EQ(window->slot(size).name.name, "again");
  EXPECT_EQ(window->slot(size).name.source, NameSource::Given);
  EXPECT_EQ(window->slot(size).state.load(), SlotState::Waiting);
  EXPECT_FALSE(window->slot(size).record) << "the last name's record is gone";
  EXPECT_EQ(window->take(), size);
  EXPECT_EQ(window->leading().name.name, "1");
}

}  // namespace
}  // namespace vorka

// The pointer sets behind the controller's membership lists and the ghosting walk:
// insertion, lookup and removal in runs of colliding slots, growth, and release.
#include "common/PointerSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SetCase {
  const char* name;
  int count;       // pointers inserted, in address order
  int stride;      // bytes between them
  int eraseEvery;  // every k-th is erased afterwards (0: none)
};

class PointerSetTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(PointerSetTest, HoldsExactlyWhatWasInsertedAndNotErased) {
  const SetCase& c = GetParam();
  std::vector<char> block(static_cast<std::size_t>(c.count) * c.stride + 1);
  auto at = [&](int i) {
    return static_cast<const void*>(&block[static_cast<std::size_t>(i) * c.stride]);
  };
  RyxPointerSet set;
  for (int i = 0; i < c.count; ++i)
    ASSERT_EQ(set.Insert(at(i)), RyxPointerSet::kAdded) << i;
  for (int i = 0; i < c.count; ++i)
    ASSERT_EQ(set.Insert(at(i)), RyxPointerSet::kPresent) << i;
  int kept = c.count;
  if (c.eraseEvery > 0) {
    for (int i = 0; i < c.count; i += c.eraseEvery) {
      ASSERT_TRUE(set.Erase(at(i))) << i;
      ASSERT_FALSE(set.Erase(at(i))) << i;
      --kept;
    }
  }
  EXPECT_EQ(set.Size(), static_cast<std::size_t>(kept));
  for (int i = 0; i < c.count; ++i) {
    const bool erased = c.eraseEvery > 0 && i % c.eraseEvery == 0;
    EXPECT_EQ(set.Contains(at(i)), !erased) << i;
  }
  EXPECT_FALSE(set.Contains(&block.back()));
  EXPECT_FALSE(set.Contains(nullptr));
  set.Release();
  EXPECT_EQ(set.Size(), 0u);
  EXPECT_FALSE(set.Contains(at(0)));
  EXPECT_EQ(set.Insert(at(0)), RyxPointerSet::kAdded);  // usable again after release
}

const SetCase kSetCases[] = {
    {"Empty", 0, 8, 0},
    {"One", 1, 8, 0},
    {"GrowsPastFirstArray", 100, 8, 0},
    {"DenseBytes", 5000, 1, 0},
    {"EraseEveryOtherInRuns", 5000, 1, 2},
    {"EraseEveryThird", 20000, 16, 3},
    {"EraseAll", 3000, 8, 1},
};

INSTANTIATE_TEST_SUITE_P(Sets, PointerSetTest, ::testing::ValuesIn(kSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PointerSetReserve, ReservedRoomTakesInsertionsWithoutGrowing) {
  RyxPointerSet set;
  ASSERT_TRUE(set.Reserve(1000));
  std::vector<int> items(1000);
  for (int& item : items)
    ASSERT_EQ(set.Insert(&item), RyxPointerSet::kAdded);
  EXPECT_TRUE(set.Reserve(10));  // smaller than held: nothing to do
  EXPECT_EQ(set.Size(), 1000u);
  EXPECT_FALSE(set.Reserve(static_cast<std::size_t>(-1)));  // cannot be had; set unchanged
  for (int& item : items)
    EXPECT_TRUE(set.Contains(&item));
}

// The set of objects at least 64 bytes apart (the bags a ghosting walk has reached):
// addresses in one page, across many pages, in either order.
struct ObjectSetCase {
  const char* name;
  int count;       // objects inserted
  int stride;      // bytes between them, at least RyxObjectSet::kSpacing
  bool backwards;  // inserted from the last to the first
};

class ObjectSetTest : public ::testing::TestWithParam<ObjectSetCase> {};

TEST_P(ObjectSetTest, HoldsExactlyTheObjectsInserted) {
  const ObjectSetCase& c = GetParam();
  // Every other object of the block is inserted; the ones between, as near as objects
  // of that size can be, must read absent.
  const std::size_t bytes = static_cast<std::size_t>(2 * c.count + 1) * c.stride;
  std::vector<char> block(bytes + RyxObjectSet::kSpacing);
  char* base = block.data() + 40;  // objects start anywhere
  auto at = [&](int i) {
    return static_cast<const void*>(base + static_cast<std::size_t>(i) * c.stride);
  };
  RyxObjectSet set;
  for (int k = 0; k < c.count; ++k) {
    const int i = 2 * (c.backwards ? c.count - 1 - k : k);
    ASSERT_EQ(set.Insert(at(i)), RyxPointerSet::kAdded) << i;
  }
  for (int k = 0; k < c.count; ++k)
    ASSERT_EQ(set.Insert(at(2 * k)), RyxPointerSet::kPresent) << 2 * k;
  EXPECT_EQ(set.Size(), static_cast<std::size_t>(c.count));
  int wrong = 0;
  for (int i = 0; i <= 2 * c.count; ++i)
    wrong += set.Contains(at(i)) != (i % 2 == 0 && i < 2 * c.count) ? 1 : 0;
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(set.Contains(nullptr));
  set.Release();
  EXPECT_EQ(set.Size(), 0u);
  EXPECT_FALSE(set.Contains(at(0)));
  EXPECT_EQ(set.Insert(at(0)), RyxPointerSet::kAdded);  // usable again after release
}

const ObjectSetCase kObjectSetCases[] = {
    {"Empty", 0, 64, false},
    {"OneObject", 1, 64, false},
    {"SideBySideInOnePage", 32, 64, false},
    {"SideBySideOverManyPages", 20000, 64, false},
    {"RepSizedBackwards", 20000, 184, true},
    {"OnePerPageGrowsTheTable", 3000, 4096, false},
    {"PagesApartBackwards", 3000, 3 * 4096 + 64, true},
};

INSTANTIATE_TEST_SUITE_P(Sets, ObjectSetTest, ::testing::ValuesIn(kObjectSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

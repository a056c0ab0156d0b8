// CompactList, the list of rep definitions' fields: it holds, copies, moves, grows and
// compares as the std::vector it stands for.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scenario/CompactList.h"

namespace {

using ryxtour::CompactList;

TEST(CompactList, IsOnePointerAndEmptyWithoutAllocating) {
  EXPECT_EQ(sizeof(CompactList<std::string>), sizeof(void*));
  const CompactList<int> empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.begin(), empty.end());
  EXPECT_EQ(empty, std::vector<int>{});
}

TEST(CompactList, GrowsKeepingItsElementsInOrder) {
  CompactList<std::string> list;
  std::vector<std::string> expected;
  for (int i = 0; i < 1000; ++i) {
    // Long enough not to fit in the string itself: moves must carry the heap text.
    const std::string s = "element number " + std::to_string(i) + " of the list";
    list.push_back(s);
    expected.push_back(s);
  }
  EXPECT_EQ(list, expected);
  EXPECT_EQ(list.back(), expected.back());
  list.emplace_back(3, 'x');
  EXPECT_EQ(list[1000], "xxx");
}

TEST(CompactList, CopiesAreDeepAndMovesLeaveTheSourceEmpty) {
  CompactList<std::string> a = std::vector<std::string>{"one", "two", "a third, longer string"};
  CompactList<std::string> b = a;
  b[0] = "changed";
  EXPECT_EQ(a[0], "one");
  CompactList<std::string> c = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): moved-from state is defined
  EXPECT_EQ(c.size(), 3u);
  c = b;
  EXPECT_EQ(c, b);
  c = {"only"};
  EXPECT_EQ(static_cast<std::vector<std::string>>(c), std::vector<std::string>{"only"});
  c.assign(4, "same");
  EXPECT_EQ(c, (std::vector<std::string>(4, "same")));
  c.assign(0, "none");
  EXPECT_TRUE(c.empty());
}

}  // namespace

// The host's pointer list: a list of one element keeps it in the list itself, and the
// list reads the same on either side of that boundary, whatever changes it.
#include <gtest/gtest.h>

#include <vector>

#include "RyxList.h"

namespace {

std::vector<int*> Listed(const list<int>& l) {
  std::vector<int*> out;
  for (int i = 0; i < l.Size(); ++i)
    out.push_back(l[i]);
  return out;
}

// Grown from nothing past one element and back, by every way the list shrinks, then
// grown again: what it reads agrees with a vector at every step.
TEST(ListTest, ReadsAsAVectorAcrossTheOneElementBoundary) {
  int values[6];
  list<int> l;
  std::vector<int*> expected;
  for (int round = 0; round < 3; ++round) {
    for (int k = 0; k < 6; ++k) {
      l.Append(&values[k]);
      expected.push_back(&values[k]);
      ASSERT_EQ(Listed(l), expected) << "round " << round << " append " << k;
    }
    EXPECT_EQ(l[6], nullptr);
    EXPECT_EQ(l[-1], nullptr);
    l.RemovePosition(0);
    expected.erase(expected.begin());
    EXPECT_EQ(l.RemoveValue(&values[3]), 1);
    expected.erase(expected.begin() + 2);
    ASSERT_EQ(Listed(l), expected);
    while (l.Size() > 1) {
      l.RemovePosition(l.Size() - 1);
      expected.pop_back();
    }
    ASSERT_EQ(Listed(l), expected);
    l.RemoveAll();
    expected.clear();
    ASSERT_EQ(l.Size(), 0);
    l.Append(&values[5]);
    expected.push_back(&values[5]);
    ASSERT_EQ(Listed(l), expected);
    EXPECT_EQ(l.RemoveValue(&values[5]), 1);
    expected.clear();
    ASSERT_EQ(l.Size(), 0);
  }
  l.Append(nullptr);  // a null element is an element
  EXPECT_EQ(l.Size(), 1);
  EXPECT_EQ(l[0], nullptr);
}

}  // namespace

// Changes of the scene graph: a rep that leaves its holders (destroyed or detached) is
// gone from every list at its next reading, whatever is read or changed first, and the
// holder bookkeeping stays exact past the size where it is indexed.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "RyxHostDiagnostics.h"
#include "RyxHostInternal.h"  // white-box: the host's own bookkeeping
#include "RyxRep.h"
#include "RyxViewpoint.h"

namespace {

Ryx3DRep* Part(float x, float radius) {
  Ryx3DRep* rep = Ryx3DRep::CreateRep();
  rep->SetBoundingElement(Ryx3DBoundingSphere(RyxMathPointf(x, 0, 0), radius, 5));
  return rep;
}

std::vector<Ryx3DRep*> Listed(const list<Ryx3DRep>& reps) {
  std::vector<Ryx3DRep*> out;
  for (int i = 0; i < reps.Size(); ++i)
    out.push_back(reps[i]);
  return out;
}

TEST(SceneChange, DetachedRepLeavesEveryBagAndViewpointAndSurvives) {
  const long attachedBefore = RyxRepsDestroyedWhileAttached();
  Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
  Ryx3DRep* a = Part(0, 1);
  Ryx3DRep* b = Part(1, 1);
  bag->AddChild(a);
  bag->AddChild(b);
  bag->AddChild(a);
  Ryx3DViewpoint viewpoint;
  viewpoint.AddRep(a);
  viewpoint.AddRep(bag);
  viewpoint.AddRep(a);

  a->DetachFromScene();
  EXPECT_EQ(Listed(*bag->GetChildren()), std::vector<Ryx3DRep*>{b});
  EXPECT_EQ(Listed(viewpoint.GetRepList()), std::vector<Ryx3DRep*>{bag});
  bag->AddChild(a);  // back in, once
  EXPECT_EQ(Listed(*bag->GetChildren()), (std::vector<Ryx3DRep*>{b, a}));

  bag->RemoveChild(a);
  viewpoint.RemoveRep(bag);
  a->DestroyRep();
  b->DestroyRep();
  bag->DestroyRep();
  EXPECT_EQ(RyxRepsDestroyedWhileAttached(), attachedBefore + 1);  // b only
}

TEST(SceneChange, DestroyedChildIsGoneFromWhateverReadsOrChangesTheBagFirst) {
  for (int first = 0; first < 4; ++first) {
    const RyxLiveCounts before = RyxGetLiveCounts();
    Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
    Ryx3DRep* near = Part(0, 1);
    Ryx3DRep* far = Part(100, 1);
    bag->AddChild(near);
    bag->AddChild(far);
    bag->AddChild(far);
    EXPECT_EQ(bag->GetBoundingElement().GetRadius(), 51.0f);
    far->DestroyRep();
    Ryx3DRep* fresh = Part(0, 2);  // may well take the destroyed rep's address
    switch (first) {
      case 0:
        EXPECT_EQ(bag->GetBoundingElement().GetRadius(), 1.0f);
        break;
      case 1:
        bag->AddChild(fresh);
        EXPECT_EQ(Listed(*bag->GetChildren()), (std::vector<Ryx3DRep*>{near, fresh}));
        break;
      case 2:
        EXPECT_EQ(bag->RemoveChild(near), 1);
        EXPECT_EQ(bag->GetChildren()->Size(), 0);
        break;
      default:
        bag->RemoveChildren();
    }
    bag->DestroyRep();
    near->DestroyRep();
    fresh->DestroyRep();
    EXPECT_EQ(RyxGetLiveCounts(), before) << "case " << first;
  }
}

TEST(SceneChange, ViewpointDestroyedWithDepartedRepsLeftToDrop) {
  const long attachedBefore = RyxRepsDestroyedWhileAttached();
  Ryx3DRep* kept = Part(0, 1);
  {
    Ryx3DViewpoint viewpoint;
    std::vector<Ryx3DRep*> gone;
    for (int i = 0; i < 20; ++i) {
      gone.push_back(Part(static_cast<float>(i), 1));
      viewpoint.AddRep(gone.back());
      viewpoint.AddRep(kept);
    }
    for (Ryx3DRep* rep : gone)
      rep->DestroyRep();
  }  // the viewpoint lets go of `kept` without reading the destroyed ones
  kept->DestroyRep();
  EXPECT_EQ(RyxRepsDestroyedWhileAttached(), attachedBefore + 20);
}

// Twenty holders, past the size where the holder counts are searched in place.
TEST(SceneChange, HolderCountsStayExactForManyBagsAndManyOccurrences) {
  const long attachedBefore = RyxRepsDestroyedWhileAttached();
  Ryx3DRep* part = Part(0, 1);
  std::vector<Ryx3DBagRep*> bags;
  for (int i = 0; i < 20; ++i) {
    bags.push_back(Ryx3DBagRep::CreateRep());
    for (int k = 0; k <= i % 3; ++k)
      bags.back()->AddChild(part);
  }
  // Taken out in an order unlike the one they were added in; the bag of index 8, which
  // lists the part three times, gives them back one by one.
  for (int i = 19; i >= 0; i -= 2)
    bags[i]->RemoveChildren();
  for (int i = 0; i < 20; i += 2)
    if (i != 8) bags[i]->RemoveChildren();
  ASSERT_EQ(bags[8]->RemoveChild(part), 1);
  ASSERT_EQ(bags[8]->RemoveChild(part), 1);
  EXPECT_EQ(bags[8]->RemoveChild(part), 1);
  EXPECT_EQ(bags[8]->RemoveChild(part), 0);
  part->DestroyRep();  // nothing holds it any more
  EXPECT_EQ(RyxRepsDestroyedWhileAttached(), attachedBefore);
  for (Ryx3DBagRep* bag : bags)
    bag->DestroyRep();
}

// The holder counts against a plain map, over random additions and removals among
// enough holders that the index is built, grown and thinned out again.
TEST(HolderCounts, AgreeWithAMapOverRandomChanges) {
  int holders[300];
  RyxHolderCounts<int> counts;
  std::map<int*, int> expected;
  std::mt19937 random(7);
  for (int step = 0; step < 40000; ++step) {
    // Ranges of holders in turn, narrow and wide: the set grows and shrinks, and the
    // smaller indexes see probe runs that wrap around their end.
    const int ranges[] = {6, 12, 24, 300};
    const int range = ranges[(step / 2000) % 4];
    int* holder = &holders[random() % range];
    switch (random() % 3) {
      case 0:
        counts.Add(holder);
        ++expected[holder];
        break;
      case 1: {
        const bool had = expected.count(holder) != 0;
        ASSERT_EQ(counts.RemoveOne(holder), had);
        if (had && --expected[holder] == 0) expected.erase(holder);
        break;
      }
      default: {
        const auto it = expected.find(holder);
        ASSERT_EQ(counts.RemoveAll(holder), it == expected.end() ? 0 : it->second);
        if (it != expected.end()) expected.erase(it);
      }
    }
    if (step % 8 != 0) continue;  // a lost or doubled entry stays so: seen at the next check
    const std::map<int*, int> listed(counts.Entries().begin(), counts.Entries().end());
    ASSERT_EQ(listed.size(), counts.Entries().size()) << "a holder listed twice";
    ASSERT_EQ(listed, expected) << "step " << step;
  }
}

// A rep's holders of one kind against a plain map, among so few holders that the rep
// goes over and over between no holder, a sole holder and a block of counts.
TEST(RepHolders, AgreeWithAMapOverRandomChanges) {
  int holders[12];
  RyxRepHolders<int> held;
  std::map<int*, int> expected;
  std::mt19937 random(11);
  for (int step = 0; step < 20000; ++step) {
    const int ranges[] = {1, 2, 3, 12};
    const int range = ranges[(step / 1000) % 4];
    int* holder = &holders[random() % range];
    switch (random() % 3) {
      case 0:
        held.Add(holder);
        ++expected[holder];
        break;
      case 1: {
        const bool had = expected.count(holder) != 0;
        ASSERT_EQ(held.RemoveOne(holder), had);
        if (had && --expected[holder] == 0) expected.erase(holder);
        break;
      }
      default: {
        const auto it = expected.find(holder);
        ASSERT_EQ(held.RemoveAll(holder), it == expected.end() ? 0 : it->second);
        if (it != expected.end()) expected.erase(it);
      }
    }
    std::map<int*, int> listed;
    int calls = 0;
    held.ForEach([&](int* h, int count) {
      listed[h] += count;
      ++calls;
    });
    ASSERT_EQ(calls, static_cast<int>(listed.size())) << "a holder listed twice";
    ASSERT_EQ(listed, expected) << "step " << step;
    ASSERT_EQ(held.Empty(), expected.empty());
  }
}

}  // namespace

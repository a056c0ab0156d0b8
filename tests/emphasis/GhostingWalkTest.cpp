// The walk of the ghosting pass through the bags below the top-level ones: its order,
// each bag walked once however often it is reached, and deep scenes.
#include "EmphasisScene.h"

namespace {

// A bag that notes, in a shared log, each time its children are read: the walk reads
// them once per visit, right after the bag's own changes.
class LoggingBag : public Ryx3DBagRep {
 public:
  LoggingBag(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  const list<Ryx3DRep>* GetChildren() const override {
    if (log_ != nullptr) log_->push_back(name_);
    return Ryx3DBagRep::GetChildren();
  }
  void StopLogging() { log_ = nullptr; }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class GhostingWalk : public EmphasisScene {
 protected:
  LoggingBag* Logging(const char* name) {
    LoggingBag* bag = Keep(new LoggingBag(name, &log));
    logging.push_back(bag);
    return bag;
  }
  void TearDown() override {
    for (LoggingBag* bag : logging)
      bag->StopLogging();
    EmphasisScene::TearDown();
  }
  std::vector<std::string> log;
  std::vector<LoggingBag*> logging;
};

TEST_F(GhostingWalk, EachBagIsWalkedOnceBeforeItsChildrenInListOrder) {
  // t1 { a { a1, a2 }, s }   t2 { s, c }   s { d }   and a1 also listed at the top.
  LoggingBag* t1 = Logging("t1");
  LoggingBag* t2 = Logging("t2");
  LoggingBag* a = Logging("a");
  LoggingBag* a1 = Logging("a1");
  LoggingBag* a2 = Logging("a2");
  LoggingBag* s = Logging("s");
  LoggingBag* c = Logging("c");
  LoggingBag* d = Logging("d");
  t1->AddChild(a);
  a->AddChild(a1);
  a->AddChild(Rep());  // not a bag: not walked
  a->AddChild(a2);
  t1->AddChild(s);
  t2->AddChild(s);
  t2->AddChild(c);
  s->AddChild(d);
  Main().AddRep(t1);
  Main().AddRep(t2);
  Main().AddRep(a1);

  E().GhostScene(Main());

  const std::vector<std::string> expected = {"t1", "a", "a1", "a2", "s", "d", "t2", "c"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(E()._ghostedBags.Size(), 3);
  EXPECT_EQ(E()._ghostVisited.Size(), 0u);  // forgotten at the end of the pass
  T().CleanUp();
}

// Shared bags in a ladder: every bag of a level is a child of both bags of the level
// above, so each bag is reached along many paths.
TEST_F(GhostingWalk, LadderOfSharedBagsGetsEveryStyleBack) {
  constexpr int kLevels = 12;
  // Bag number i of the whole ladder, from the top, has style i + 1.
  std::vector<Ryx3DPLMBagRep*> level = {PLMBag(1), PLMBag(2)};
  Main().AddRep(level[0]);
  Main().AddRep(level[1]);
  std::vector<Ryx3DPLMBagRep*> all = level;
  for (int k = 1; k < kLevels; ++k) {
    std::vector<Ryx3DPLMBagRep*> next = {PLMBag(2 * k + 1), PLMBag(2 * k + 2)};
    for (Ryx3DPLMBagRep* upper : level)
      for (Ryx3DPLMBagRep* lower : next)
        upper->AddChild(lower);
    all.insert(all.end(), next.begin(), next.end());
    level = next;
  }

  E().GhostScene(Main());
  EXPECT_EQ(E()._styledBags.Size(), 2 * kLevels);
  EXPECT_EQ(E()._savedStyles.Size(), 2 * kLevels);

  E().RestoreGhostedBags();
  E().ReactivateForcedMaterials();
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(all[i]->GetPLMRenderingStyle(0), static_cast<int>(i) + 1) << "bag " << i;
  T().CleanUp();
}

TEST_F(GhostingWalk, ChainOfAHundredThousandNestedBagsGhostsAndRestores) {
  constexpr int kDepth = 100000;
  RyxGraphicMaterial* shared = new RyxGraphicMaterial();
  // Made from the deepest up, so that no bag is added below a parent.
  Ryx3DPLMBagRep* below = nullptr;
  std::vector<Ryx3DPLMBagRep*> chain(kDepth);
  for (int k = kDepth - 1; k >= 0; --k) {
    Ryx3DPLMBagRep* bag = PLMBag(k % 7 + 1);
    bag->SetMaterial(shared);
    bag->SetMaterialMode(2);
    if (below != nullptr) bag->AddChild(below);
    chain[k] = below = bag;
  }
  shared->Destroy();
  Main().AddRep(chain[0]);
  const long weakBefore = RyxGetLiveCounts().weakRefs;

  E().GhostScene(Main());
  EXPECT_EQ(chain[kDepth - 1]->GetPLMRenderingStyle(0), 0);
  EXPECT_EQ(chain[kDepth - 1]->GetMaterialMode(), 1);
  EXPECT_EQ(E()._forcedBags.Size(), kDepth);
  EXPECT_EQ(E()._styledBags.Size(), kDepth);

  E().RestoreGhostedBags();
  E().ReactivateForcedMaterials();
  T().CleanUp();
  int wrong = 0;
  for (int k = 0; k < kDepth; ++k) {
    wrong += chain[k]->GetPLMRenderingStyle(0) != k % 7 + 1 ? 1 : 0;
    wrong += chain[k]->GetMaterialMode() != 2 || chain[k]->GetMaterial() != shared ? 1 : 0;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(RyxGetLiveCounts().weakRefs, weakBefore);
}

}  // namespace

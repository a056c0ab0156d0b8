// Leaf resolution: the leaf rule, the sphere and the placement matrix, the style read.
#include "EmphasisScene.h"

namespace {

Ryx4x4Matrix FromRows(std::initializer_list<double> values) {
  double m[16];
  std::copy(values.begin(), values.end(), m);
  return Ryx4x4Matrix(m);
}

// Three placements that do not commute.
const Ryx4x4Matrix kTurnAndShift = FromRows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
const Ryx4x4Matrix kScaleAndShift = FromRows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 0, 0, 1});
const Ryx4x4Matrix kTilt = FromRows({1, 0, 0, 0, 0, 0.6, 0.8, 0, 0, -0.8, 0.6, 0, 0, 0, 7, 1});
const Ryx4x4Matrix kFarAway = FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1});

Ryx4x4Matrix Product(std::initializer_list<const Ryx4x4Matrix*> factors) {
  Ryx4x4Matrix m;
  for (const Ryx4x4Matrix* f : factors)
    m *= *f;
  return m;
}

void ExpectSameMatrix(const Ryx4x4Matrix& actual, const Ryx4x4Matrix& expected) {
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(actual.Data()[k], expected.Data()[k]) << "element " << k;
}

void ExpectSameSphere(const Ryx3DBoundingSphere& actual, const Ryx3DBoundingSphere& expected) {
  EXPECT_EQ(actual.GetCenter().x, expected.GetCenter().x);
  EXPECT_EQ(actual.GetCenter().y, expected.GetCenter().y);
  EXPECT_EQ(actual.GetCenter().z, expected.GetCenter().z);
  EXPECT_EQ(actual.GetRadius(), expected.GetRadius());
  EXPECT_EQ(actual.GetFlags(), expected.GetFlags());
}

Ryx3DBoundingSphere Sphere(float x, float y, float z, float r, int flags) {
  return Ryx3DBoundingSphere(RyxMathPointf(x, y, z), r, flags);
}

class LeafResolution : public EmphasisScene {
 protected:
  // The outputs, preset to values the resolution must overwrite (or keep).
  struct Result {
    Ryx3DRep* leaf;
    Ryx3DBoundingSphere sphere = Sphere(9, 9, 9, 9, 5);
    Ryx4x4Matrix matrix = kFarAway;
    int style = 77;
  };
  Result Resolve(RyxRepPath& path) {
    Result r;
    r.leaf = Rep();  // a stand-in the resolution must replace
    T().GetLeafRep(&path, &r.leaf, r.sphere, r.matrix, r.style);
    return r;
  }
};

// ---- the leaf rule, the queries and the interfaces given back

// One character per path element, root first:
//   '-' null element, 'x' no model identificator, 'o' an identificator without model
//   object, 'p' a model offering nothing, 'z' a model offering an unrelated interface,
//   'A'/'B'/'C' a model offering one of the three leaf interfaces, '*' all three.
struct LeafCase {
  const char* name;
  const char* path;
  int leaf;  // index of the expected leaf, -1 for none
};

const LeafCase kLeafCases[] = {
    {"EmptyPath", "", -1},
    {"RootRuleForALoneElementOfferingNothing", "p", 0},
    {"RootRuleForAnUnrelatedInterface", "z", 0},
    {"RootWithoutIdentificatorIsNoLeaf", "x", -1},
    {"RootWithoutModelObjectIsNoLeaf", "o", -1},
    {"RootWithoutModelBelowPlainElementsIsNoLeaf", "opp", -1},
    {"RootRuleWhenNothingBelowOffers", "pzxo-", 0},
    {"MiddleElementOffering", "pBp", 1},
    {"DeepestOfferingElementWins", "ACp", 1},
    {"NullElementsArePassedOver", "A--", 0},
    {"FirstInterfaceAlone", "pA", 1},
    {"SecondInterfaceAlone", "pB", 1},
    {"ThirdInterfaceAlone", "pC", 1},
    {"AllThreeInterfaces", "p*p", 1},
    {"NullRootBelowNothing", "-p", -1},
};

class LeafRule : public LeafResolution, public ::testing::WithParamInterface<LeafCase> {};

TEST_P(LeafRule, PicksTheDeepestOfferingElementOrTheRoot) {
  const LeafCase& c = GetParam();
  RyxRepPath path;
  std::vector<Ryx3DRep*> elements;
  std::vector<RyxModelObject*> models;
  for (const char* k = c.path; *k != '\0'; ++k) {
    Ryx3DRep* rep = *k == '-' ? nullptr : Rep();
    RyxModelObject* model = nullptr;
    switch (*k) {
      case 'o':
        rep->SetModelIdentificator(new RyxModelIdentificator(nullptr));
        break;
      case 'p':
        Model(rep, {});
        break;
      case 'z':
        Model(rep, {"RyxIOther"});
        break;
      case 'A':
        Model(rep, {"RyxIPLMProducts"});
        break;
      case 'B':
        Model(rep, {"RyxIImmUITreeNode"});
        break;
      case 'C':
        Model(rep, {"RyxIImmObjectNavigate"});
        break;
      case '*':
        Model(rep, {"RyxIImmObjectNavigate", "RyxIPLMProducts", "RyxIImmUITreeNode"});
        break;
      default:
        break;
    }
    if (rep != nullptr && rep->GetModelIdentificator() != nullptr)
      model = rep->GetModelIdentificator()->GetId();
    if (rep != nullptr) rep->SetBoundingElement(Sphere(1, 2, 3, 1, 5));
    elements.push_back(rep);
    models.push_back(model);
    path.Push(rep);
  }
  const long interfacesBefore = RyxGetLiveCounts().interfaces;

  Result r = Resolve(path);

  EXPECT_EQ(r.leaf, c.leaf < 0 ? nullptr : elements[c.leaf]);
  // Every interface returned was given back.
  EXPECT_EQ(RyxGetLiveCounts().interfaces, interfacesBefore);
  // Elements from the deep end up to the leaf are each asked all three interfaces;
  // those above the leaf are not asked.
  for (size_t i = 0; i < models.size(); ++i) {
    if (models[i] == nullptr) continue;
    const bool asked = c.leaf < 0 || static_cast<int>(i) >= c.leaf;
    EXPECT_EQ(models[i]->GetQueryCount(), asked ? 3 : 0) << "element " << i;
  }
  if (c.leaf < 0) {
    ExpectSameSphere(r.sphere, Ryx3DBoundingSphere());
    EXPECT_TRUE(r.matrix.IsIdentity());
  }
  EXPECT_EQ(r.style, 77);  // no PLM bag leaf: the caller's value stays
}

INSTANTIATE_TEST_SUITE_P(Paths, LeafRule, ::testing::ValuesIn(kLeafCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LeafResolution, NullPathOrNullLeafPlaceTouchesNothing) {
  Ryx3DRep* offering = Rep();
  Model(offering, {"RyxIPLMProducts"});
  RyxRepPath path({offering});

  Result r;
  r.leaf = offering;
  T().GetLeafRep(nullptr, &r.leaf, r.sphere, r.matrix, r.style);
  EXPECT_EQ(r.leaf, offering);
  T().GetLeafRep(&path, nullptr, r.sphere, r.matrix, r.style);

  ExpectSameSphere(r.sphere, Sphere(9, 9, 9, 9, 5));
  ExpectSameMatrix(r.matrix, kFarAway);
  EXPECT_EQ(r.style, 77);
  EXPECT_EQ(offering->GetModelIdentificator()->GetId()->GetQueryCount(), 0);
}

// ---- sphere and matrix

TEST_F(LeafResolution, LeafOwnMatrixIsLeftOutAndTheBagsAboveComeNearestFirst) {
  Ryx3DBagRep* outer = Bag();
  outer->SetMatrix(kTurnAndShift);
  Model(outer, {});
  Ryx3DBagRep* inner = Bag();  // no model identificator: still places the leaf
  inner->SetMatrix(kScaleAndShift);
  Ryx3DBagRep* leaf = Bag();
  leaf->SetMatrix(kFarAway);
  leaf->SetBoundingElement(Sphere(1, -2, 0.5f, 1.5f, 5));
  Model(leaf, {"RyxIImmUITreeNode"});
  Ryx3DBagRep* below = Bag();  // below the leaf: plays no part
  below->SetMatrix(kTilt);
  below->SetBoundingElement(Sphere(3, 3, 3, 3, 5));
  Model(below, {});
  RyxRepPath path({outer, inner, leaf, below});

  Result r = Resolve(path);

  ASSERT_EQ(r.leaf, leaf);
  const Ryx4x4Matrix expected = Product({&kScaleAndShift, &kTurnAndShift});
  ASSERT_FALSE(expected == Product({&kTurnAndShift, &kScaleAndShift}));  // order matters here
  ExpectSameMatrix(r.matrix, expected);
  Ryx3DBoundingSphere placed = leaf->GetBoundingElement();
  placed *= expected;
  ExpectSameSphere(r.sphere, placed);
}

// The leaf's sphere has the flags of the case, the bag above it a usable sphere: an
// unusable leaf sphere is replaced by the one above, and the bag passed over (which
// gave the sphere) adds no matrix.
struct FlagsCase {
  int flags;
  bool usable;
};
const FlagsCase kFlagsCases[] = {{0, false}, {1, true}, {2, false}, {3, true},
                                 {4, true},  {5, true}, {6, true},  {7, true}};

class SphereFlags : public LeafResolution, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(SphereFlags, UnusableSpheresAreSkippedWithoutAddingTheirMatrices) {
  Ryx3DBagRep* root = Bag();
  root->SetMatrix(kTurnAndShift);
  Ryx3DBagRep* above = Bag();
  above->SetMatrix(kScaleAndShift);
  above->SetBoundingElement(Sphere(4, 5, 6, 2, 5));
  Ryx3DBagRep* parent = Bag();
  parent->SetMatrix(kTilt);
  parent->SetBoundingElement(Sphere(0, 0, 0, 8, GetParam().flags));
  Ryx3DRep* leaf = Rep();
  leaf->SetBoundingElement(Sphere(1, 1, 1, 1, GetParam().flags));
  Model(leaf, {"RyxIPLMProducts"});
  RyxRepPath path({root, above, parent, leaf});

  Result r = Resolve(path);

  ASSERT_EQ(r.leaf, leaf);
  Ryx4x4Matrix expected;
  Ryx3DBoundingSphere placed;
  if (GetParam().usable) {
    expected = Product({&kTilt, &kScaleAndShift, &kTurnAndShift});
    placed = leaf->GetBoundingElement();
  } else {
    expected = Product({&kTurnAndShift});
    placed = above->GetBoundingElement();
  }
  placed *= expected;
  ExpectSameMatrix(r.matrix, expected);
  ExpectSameSphere(r.sphere, placed);
}

INSTANTIATE_TEST_SUITE_P(Flags, SphereFlags, ::testing::ValuesIn(kFlagsCases),
                         [](const auto& info) {
                           return "Flags" + std::to_string(info.param.flags);
                         });

TEST_F(LeafResolution, NoUsableSphereKeepsTheRootmostOneUntransformed) {
  Ryx3DBagRep* top = Bag();
  top->SetMatrix(kTurnAndShift);
  top->SetBoundingElement(Sphere(7, 7, 7, 3, 2));
  Ryx3DRep* leaf = Rep();
  leaf->SetBoundingElement(Sphere(1, 1, 1, 1, 0));
  Model(leaf, {"RyxIPLMProducts"});
  RyxRepPath path({nullptr, top, leaf});

  Result r = Resolve(path);

  ASSERT_EQ(r.leaf, leaf);
  ExpectSameSphere(r.sphere, Sphere(7, 7, 7, 3, 2));
  EXPECT_TRUE(r.matrix.IsIdentity());
}

// ---- the style read

enum class LeafKind { PLMBag, PlainBag, PlainRepUnderPLMRoot };
struct StyleCase {
  const char* name;
  LeafKind kind;
  int slot;
  int style;  // expected; 77 is the caller's value
};
const StyleCase kStyleCases[] = {
    {"PLMLeafInItsSlot", LeafKind::PLMBag, 2, 9},
    {"PLMLeafInSlotZero", LeafKind::PLMBag, 0, 4},
    {"PLMLeafInASlotWithoutValue", LeafKind::PLMBag, 5, 0},
    {"NegativeSlotReadsNothing", LeafKind::PLMBag, -1, 77},
    {"PlainBagLeafReadsNothing", LeafKind::PlainBag, 2, 77},
    {"PLMBagAboveTheLeafIsNotRead", LeafKind::PlainRepUnderPLMRoot, 2, 77},
};

class StyleRead : public LeafResolution, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(StyleRead, OnlyAPLMBagLeafWithASlotGivesItsStyle) {
  Ryx3DPLMBagRep* plm = PLMBag(4);
  plm->SetPLMRenderingStyle(2, 9);
  Ryx3DBagRep* bag = Bag();
  Ryx3DRep* rep = Rep();
  RyxRepPath path;
  Ryx3DRep* expectedLeaf = nullptr;
  switch (GetParam().kind) {
    case LeafKind::PLMBag:
      Model(plm, {"RyxIPLMProducts"});
      path.Push(plm);
      expectedLeaf = plm;
      break;
    case LeafKind::PlainBag:
      Model(bag, {"RyxIPLMProducts"});
      path.Push(bag);
      expectedLeaf = bag;
      break;
    case LeafKind::PlainRepUnderPLMRoot:
      Model(plm, {"RyxIPLMProducts"});
      Model(rep, {"RyxIPLMProducts"});
      path.Push(plm);
      path.Push(rep);
      expectedLeaf = rep;
      break;
  }
  T()._styleSlot = GetParam().slot;

  Result r = Resolve(path);

  EXPECT_EQ(r.leaf, expectedLeaf);
  EXPECT_EQ(r.style, GetParam().style);
}

INSTANTIATE_TEST_SUITE_P(Leaves, StyleRead, ::testing::ValuesIn(kStyleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

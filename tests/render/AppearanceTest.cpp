// How the viewer's scene is resolved for drawing: placement under the bags, materials
// (own, inherited, forced, imposed by inheritance 4096), the ghost's attributes,
// rendering styles, and reps that draw nothing. No GL needed.
#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <functional>

#include "render/DrawList.h"
#include "RenderScene.h"

namespace {

using ryxtour::render::CollectDrawList;
using ryxtour::render::DrawList;
using ryxtour::render::DrawStyle;

// Makes the given bag a ghost exactly as a highlighted tour does.
void Ghost(Ryx3DBagRep* bag, RyxGraphicMaterial** material) {
  bag->SetGraphicAttributeA(1);
  bag->SetGraphicAttributeB(255);
  // The last of these four values, 12 out of 255, is the opacity the ghost cases expect on every
  // part below the bag.
  bag->SetGraphicAttributeC(255, 255, 255, 12);
  bag->SetInheritanceMode(4096);
  auto* ghost = new RyxGraphicMaterial();
  // Type 1 is the diffuse one, so white at coefficient 1 gives the {1, 1, 1} that a ghosted part
  // is expected to show.
  for (int type = 0; type < 3; ++type) {
    ghost->SetCoefficient(type, 1.0);
    ghost->SetColor(type, 1.0, 1.0, 1.0);
  }
  // Transparency 0.95 on its own would leave an opacity of 0.05; the cases expect 12/255, about
  // 0.047, so they can tell the attribute's alpha from the material's.
  ghost->SetCoefficient(3, 0.95);
  ghost->SetMaterialPropertiesActivation(1);
  bag->SetMaterial(ghost);
  bag->SetMaterialMode(1);
  // Must come after SetMaterial. The pointer handed out below is therefore a borrowed one, which
  // the caller must not destroy again.
  ghost->Destroy();
  if (material != nullptr) *material = ghost;
}

class Appearance : public RenderScene {
 protected:
  // Walks the scene anew at each call, so a test builds its reps first and collects afterwards;
  // `edges` asks for edges on shaded parts too.
  DrawList Collect(bool edges = false) {
    return CollectDrawList(viewer->GetMain3DViewpoint(), edges);
  }
  Ryx3DViewpoint& Main() { return viewer->GetMain3DViewpoint(); }
  void SetUp() override { View(100, 100); }
};

struct LookCase {
  // Also becomes the test's name through the suite's name generator, so it must be unique and made
  // of letters and digits only.
  const char* name;
  // Builds the scene (top-level reps added to `main`) and returns the rep to look at.
  std::function<Ryx3DRep*(Appearance&, Ryx3DViewpoint& main)> build;
  std::array<float, 3> diffuse;
  float opacity;
  // Not the same as an opacity below 1: the ghosts at 12/255 expect true, a part at 0.75 through
  // its own material expects false.
  bool seeThrough;
  DrawStyle style;
};
// Test names and failures name the case.
void PrintTo(const LookCase& c, std::ostream* os) {
  *os << c.name;
}

// The using-declarations make the fixture's protected helpers public, because the case lambdas are
// not members. Each lambda casts its Appearance& down to this class, which holds because
// LookOfThePart, the one caller of `build`, passes an AppearanceRules.
class AppearanceRules : public Appearance, public ::testing::WithParamInterface<LookCase> {
 public:
  using Appearance::Bag;
  using Appearance::Ball;
  using Appearance::Paint;
  using Appearance::PlmBag;
};

constexpr float kGhostAlpha = 12.0f / 255.0f;
// Must stay above kLookCases, which copies it: variables of one file are initialised in the order
// of their definitions.
const std::array<float, 3> kGrey = ryxtour::render::DefaultLook().diffuse;

// Every case builds exactly one drawable ball, hung below at least one bag, and returns it. The
// lambdas run inside the test, once the fixture is set up, not when this table is initialised.
const LookCase kLookCases[] = {
    {"NoMaterialIsTheDefaultGrey",
     [](Appearance& s, Ryx3DViewpoint& main) {
       Ryx3DRep* part = static_cast<AppearanceRules&>(s).Ball(0, 0, 0, 1);
       main.AddRep(static_cast<AppearanceRules&>(s).Bag({part}));
       return part;
     },
     kGrey, 1, false, DrawStyle::Shaded},
    {"OwnMaterial",
     [](Appearance& s, Ryx3DViewpoint& main) {
       auto& t = static_cast<AppearanceRules&>(s);
       Ryx3DRep* part = t.Ball(0, 0, 0, 1);
       t.Paint(part, 1, 0, 0);
       main.AddRep(t.Bag({part}));
       return part;
     },
     {1, 0, 0},
     1,
     false,
     DrawStyle::Shaded},
    {"NearestMaterialAboveIsInherited",
     [](Appearance& s, Ryx3DViewpoint& main) {
       auto& t = static_cast<AppearanceRules&>(s);
       Ryx3DRep* part = t.Ball(0, 0, 0, 1);
       Ryx3DBagRep* inner = t.Bag({part});
       // Going up from the unpainted part, the green of the inner bag is met before the blue of
       // the outer one.
       t.Paint(inner, 0, 1, 0);
       Ryx3DBagRep* outer = t.Bag({inner});
       t.Paint(outer, 0, 0, 1);
       main.AddRep(outer);
       return part;
     },
     {0, 1, 0},
     1,
     false,
     DrawStyle::Shaded},
    {"ForcedMaterialBeatsTheOwnOne",
     [](Appearance& s, Ryx3DViewpoint& main) {
       auto& t = static_cast<AppearanceRules&>(s);
       Ryx3DRep* part = t.Ball(0, 0, 0, 1);
       t.Paint(part, 1, 0, 0);
       Ryx3DBagRep* inner = t.Bag({part});
       // The fifth argument, 2, forces the material on what lies below. Both bags force here, and
       // the outer one wins: blue over the inner green and the part's own red.
       t.Paint(inner, 0, 1, 0, 2);
       Ryx3DBagRep* outer = t.Bag({inner});
       t.Paint(outer, 0, 0, 1, 2);
       main.AddRep(outer);
       return part;
     },
     {0, 0, 1},
     1,
     false,
     DrawStyle::Shaded},
    {"OwnForcedModeForcesNothingOnTheRepItself",
     [](Appearance& s, Ryx3DViewpoint& main) {
       auto& t = static_cast<AppearanceRules&>(s);
       Ryx3DRep* part = t.Ball(0, 0, 0, 1);
       // Forcing acts on the reps below, not on the rep that carries it, so the ghost's white
       // replaces this red. Compare the forced bag under a ghost further down, which keeps its
       // colour.
       t.Paint(part, 1, 0, 0, 2);
       Ryx3DBagRep* bag = t.Bag({part});
       Ghost(bag, nullptr);
       main.AddRep(bag);
       return part;
     },
     {1, 1, 1},
     kGhostAlpha,
     true,
     DrawStyle::Shaded},
    {"GhostedTopBagImposesItsLookOverOwnAndInherited",
     [](Appearance& s, Ryx3DViewpoint& main) {
       auto& t = static_cast<AppearanceRules&>(s);
       Ryx3DRep* part = t.Ball(0, 0, 0, 1);
       t.Paint(part, 1, 0, 0);
       Ryx3DBagRep* inner = t.Bag({part});
       // Neither this green nor the part's red is forced, so both colour and opacity come from the
       // ghost at the top.
       t.Paint(inner, 0, 1, 0);
       Ryx3DBagRep* top = t.Bag({inner});
       Ghost(top, nullptr);
       main.AddRep(top);
       return part;
     },
     {1, 1, 1},
     kGhostAlpha,
     true,
     DrawStyle::Shaded},
    {"ForcedMaterialBelowAGhostStillWinsItsColour",
     [](Appearance& s, Ryx3DViewpoint& main) {
       auto& t = static_cast<AppearanceRules&>(s);
       Ryx3DRep* part = t.Ball(0, 0, 0, 1);
       Ryx3DBagRep* inner = t.Bag({part});
       // Forced on the part from between it and the ghost: the green stays, while the opacity is
       // still the ghost's 12/255.
       t.Paint(inner, 0, 1, 0, 2);
       Ryx3DBagRep* top = t.Bag({inner});
       Ghost(top, nullptr);
       main.AddRep(top);
       return part;
     },
     {0, 1, 0},
     kGhostAlpha,
     true,
     DrawStyle::Shaded},
    {"TransparencyNeedsActivatedProperties",
     [](Appearance& s, Ryx3DViewpoint& main) {
       auto& t = static_cast<AppearanceRules&>(s);
       Ryx3DRep* part = t.Ball(0, 0, 0, 1);
       // Without SetMaterialPropertiesActivation(1) the 0.5 is ignored and the part stays opaque.
       t.Paint(part, 0, 0, 1)->SetCoefficient(3, 0.5);
       main.AddRep(t.Bag({part}));
       return part;
     },
     {0, 0, 1},
     1,
     false,
     DrawStyle::Shaded},
    {"ActivatedTransparencyAndDiffuseCoefficient",
     [](Appearance& s, Ryx3DViewpoint& main) {
       auto& t = static_cast<AppearanceRules&>(s);
       Ryx3DRep* part = t.Ball(0, 0, 0, 1);
       RyxGraphicMaterial* m = t.Paint(part, 0, 0, 1);
       // Once activated, the coefficients count: blue 1 times 0.5 gives 0.5, and transparency 0.25
       // leaves an opacity of 0.75.
       m->SetCoefficient(1, 0.5);
       m->SetCoefficient(3, 0.25);
       m->SetMaterialPropertiesActivation(1);
       main.AddRep(t.Bag({part}));
       return part;
     },
     {0, 0, 0.5f},
     0.75f,
     false,
     DrawStyle::Shaded},
    {"PlmStyleTwoDrawsEdges",
     [](Appearance& s, Ryx3DViewpoint& main) {
       auto& t = static_cast<AppearanceRules&>(s);
       Ryx3DRep* part = t.Ball(0, 0, 0, 1);
       // The plain bag between the styled one and the part has no style of its own and lets style
       // 2 through.
       main.AddRep(t.PlmBag(2, {t.Bag({part})}));
       return part;
     },
     kGrey, 1, false, DrawStyle::ShadedWithEdges},
    {"NearestNonZeroPlmStyleWins",
     [](Appearance& s, Ryx3DViewpoint& main) {
       auto& t = static_cast<AppearanceRules&>(s);
       Ryx3DRep* part = t.Ball(0, 0, 0, 1);
       // From the part upwards the styles are 3, 0 and 2: the nearest, 3, gives edges only, and
       // the outer 2 does not override it.
       main.AddRep(t.PlmBag(2, {t.PlmBag(0, {t.PlmBag(3, {part})})}));
       return part;
     },
     kGrey, 1, false, DrawStyle::EdgesOnly},
    {"NegativeStyleSlotIgnoresStyles",
     [](Appearance& s, Ryx3DViewpoint& main) {
       auto& t = static_cast<AppearanceRules&>(s);
       Ryx3DRep* part = t.Ball(0, 0, 0, 1);
       main.AddRep(t.PlmBag(3, {part}));
       // The same style 3 that gives edges only in the case above has no effect once the
       // viewpoint's slot is negative.
       main.SetStyleSlot(-1);
       return part;
     },
     kGrey, 1, false, DrawStyle::Shaded},
};

TEST_P(AppearanceRules, LookOfThePart) {
  const LookCase& c = GetParam();
  const Ryx3DRep* part = c.build(*this, Main());
  const DrawList list = Collect();
  // Stops the test here when the count is wrong, since items[0] is read next.
  ASSERT_EQ(list.items.size(), 1u);
  const auto& look = list.items[0].look;
  EXPECT_EQ(list.items[0].rep, part);
  for (int k = 0; k < 3; ++k)
    EXPECT_FLOAT_EQ(look.diffuse[k], c.diffuse[k]) << "component " << k;
  EXPECT_FLOAT_EQ(look.opacity, c.opacity);
  EXPECT_EQ(look.seeThrough, c.seeThrough);
  EXPECT_EQ(look.style, c.style);
}

INSTANTIATE_TEST_SUITE_P(Rules, AppearanceRules, ::testing::ValuesIn(kLookCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Appearance, SharedPartIsDrawnOncePerPathUnderEachPlacement) {
  Ryx3DRep* part = Ball(1, 0, 0, 0.5f);
  Ryx3DBagRep* left = Bag({part});
  Translate(left, -3, 0, 0);
  Ryx3DBagRep* right = Bag({part});
  Translate(right, 0, 2, 0);
  Ryx3DBagRep* top = Bag({left, right});
  Translate(top, 0, 0, 5);
  Main().AddRep(top);
  const DrawList list = Collect();
  ASSERT_EQ(list.items.size(), 2u);
  // The ball's centre (1, 0, 0) moved by (-3, 0, 0) and (0, 0, 5), then by (0, 2, 0) and (0, 0,
  // 5). Items come in the order of the children, and translations leave the radius alone.
  const std::array<double, 3> expected[2] = {{-2, 0, 5}, {1, 2, 5}};
  for (int i = 0; i < 2; ++i) {
    for (int k = 0; k < 3; ++k)
      EXPECT_DOUBLE_EQ(list.items[i].center[k], expected[i][k]);
    EXPECT_DOUBLE_EQ(list.items[i].radius, 0.5);
  }
}

TEST_F(Appearance, RepsThatDrawNothing) {
  Ryx3DRep* unusable = Keep(Ryx3DRep::CreateRep());  // default sphere: flags 0
  Ryx3DRep* flat = Ball(0, 0, 0, 0);
  Ryx3DRep* invisible = Ball(0, 0, 0, 1);
  RyxGraphicMaterial* clear = Paint(invisible, 1, 1, 1);
  // Full transparency leaves an opacity of 0, but only together with the activation on the next
  // line; without it the ball would be drawn opaque.
  clear->SetCoefficient(3, 1.0);
  clear->SetMaterialPropertiesActivation(1);
  Ryx3DBagRep* empty = Bag({});
  Main().AddRep(Bag({unusable, flat, invisible, empty}));
  Main().AddRep(nullptr);
  EXPECT_TRUE(Collect().items.empty());
  EXPECT_TRUE(Collect().empty);
}

TEST_F(Appearance, ABagInsideItselfIsEnteredOnce) {
  Ryx3DRep* part = Ball(0, 0, 0, 1);
  Ryx3DBagRep* a = Bag({part});
  Ryx3DBagRep* b = Bag({a});
  a->AddChild(b);  // a cycle the host does not refuse
  Main().AddRep(a);
  // The walk goes from `a` to the part and to `b`, and stops where `b` leads back to `a`: one
  // item, not an endless list.
  EXPECT_EQ(Collect().items.size(), 1u);
  // Undoes the cycle before the fixture is torn down, so that the two bags no longer hold each
  // other.
  a->RemoveChild(b);
}

TEST_F(Appearance, DeepChainIsWalkedWithoutRecursion) {
  Ryx3DRep* part = Ball(0, 0, 0, 1);
  Ryx3DRep* below = part;
  // Each turn wraps the previous bag in a new one. A recursive walk would need a stack frame for
  // each of the 100000 levels and could overflow the stack.
  for (int i = 0; i < 100000; ++i)
    below = Bag({below});
  Main().AddRep(below);
  EXPECT_EQ(Collect().items.size(), 1u);
}

TEST_F(Appearance, EdgesEverywhereAddsEdgesToShadedPartsOnly) {
  Ryx3DRep* shaded = Ball(0, 0, 0, 1);
  Ryx3DRep* wire = Ball(3, 0, 0, 1);
  Main().AddRep(Bag({shaded}));
  // Style 3 already means edges only, and asking for edges everywhere must not turn it into a
  // shaded look.
  Main().AddRep(PlmBag(3, {wire}));
  const DrawList list = Collect(true);
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[0].look.style, DrawStyle::ShadedWithEdges);
  EXPECT_EQ(list.items[1].look.style, DrawStyle::EdgesOnly);
}

}  // namespace

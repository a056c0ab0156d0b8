// Bounding spheres of bags: combination, placement, caching and deep chains.
#include <gtest/gtest.h>

#include <vector>

#include "RyxHostDiagnostics.h"
#include "RyxRep.h"

namespace {
// The caller must destroy the rep with DestroyRep. The default flags are the ones ExpectSphere
// demands.
Ryx3DRep* Ball(float x, float y, float z, float r, int flags = 5) {
  Ryx3DRep* rep = Ryx3DRep::CreateRep();
  rep->SetBoundingElement(Ryx3DBoundingSphere(RyxMathPointf(x, y, z), r, flags));
  return rep;
}

void ExpectSphere(const Ryx3DBoundingSphere& s, float x, float y, float z, float r) {
  EXPECT_FLOAT_EQ(s.GetCenter().x, x);
  EXPECT_FLOAT_EQ(s.GetCenter().y, y);
  EXPECT_FLOAT_EQ(s.GetCenter().z, z);
  EXPECT_FLOAT_EQ(s.GetRadius(), r);
  EXPECT_EQ(s.GetFlags(), 5);
}

// Scale 2 then translation (10, 0, 0), row-vector convention.
Ryx4x4Matrix ScaleThenMove() {
  // The translation sits in the last row, so (1, 0, 0) becomes (12, 0, 0).
  const double m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1};
  return Ryx4x4Matrix(m);
}

TEST(MatrixTest, ProductAppliesThisMatrixFirst) {
  const double move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  const double turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // x -> y
  Ryx4x4Matrix m(move);
  m *= Ryx4x4Matrix(turn);
  const RyxMathPoint p = m.Transform(RyxMathPoint(1, 0, 0));  // moved to (2,2,3), turned
  // The other order would turn (1, 0, 0) to (0, 1, 0) and then move it to (1, 3, 3).
  EXPECT_DOUBLE_EQ(p.x, -2);
  EXPECT_DOUBLE_EQ(p.y, 2);
  EXPECT_DOUBLE_EQ(p.z, 3);
  // The greatest stretch of a shear exceeds its longest row, which measures only 1.414, so row
  // lengths alone would not pass.
  const double shear[16] = {1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_NEAR(Ryx4x4Matrix(shear).MaxScale(), 1.6180339887, 1e-9);  // golden ratio
  EXPECT_DOUBLE_EQ(ScaleThenMove().MaxScale(), 2);
  EXPECT_TRUE(Ryx4x4Matrix().IsIdentity());
}

TEST(BagSphereTest, EnclosesUsableChildSpheresInTheParentsCoordinates) {
  Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
  Ryx3DRep* left = Ball(-5, 0, 0, 1);
  Ryx3DRep* right = Ball(5, 0, 0, 1);
  Ryx3DRep* unusable = Ball(100, 0, 0, 50, 2);
  bag->AddChild(left);
  bag->AddChild(unusable);
  bag->AddChild(right);
  // The usable balls span x from -6 to 6. The one with flags 2 would have stretched this to 150.
  ExpectSphere(bag->GetBoundingElement(), 0, 0, 0, 6);
  bag->SetMatrix(ScaleThenMove());
  // The sphere was already read once, so setting the matrix must refresh it: centre 0 * 2 + 10,
  // radius 6 * 2.
  ExpectSphere(bag->GetBoundingElement(), 10, 0, 0, 12);
  for (Ryx3DRep* r : {left, right, unusable})
    r->DestroyRep();
  EXPECT_EQ(bag->GetBoundingElement().GetFlags(), 0);  // nothing usable left
  bag->DestroyRep();
}

TEST(BagSphereTest, CachedSphereFollowsChangesBelowAndASetSphereWins) {
  Ryx3DBagRep* top = Ryx3DBagRep::CreateRep();
  Ryx3DBagRep* middle = Ryx3DBagRep::CreateRep();
  Ryx3DBagRep* other = Ryx3DBagRep::CreateRep();
  Ryx3DRep* ball = Ball(1, 0, 0, 1);
  top->AddChild(middle);
  top->AddChild(other);
  middle->AddChild(ball);
  // A change to the ball must now reach top through both parents.
  other->AddChild(ball);  // the same rep under two bags
  ExpectSphere(top->GetBoundingElement(), 1, 0, 0, 1);

  ball->SetBoundingElement(Ryx3DBoundingSphere(RyxMathPointf(0, 3, 0), 2, 5));
  ExpectSphere(top->GetBoundingElement(), 0, 3, 0, 2);
  // Without this, other would still add the ball's unscaled sphere at (0, 3, 0) to the result
  // below.
  other->RemoveChildren();
  middle->SetMatrix(ScaleThenMove());
  // Centre (0, 3, 0) doubled and moved by 10 in x, radius 2 doubled.
  ExpectSphere(top->GetBoundingElement(), 10, 6, 0, 4);
  EXPECT_EQ(other->GetBoundingElement().GetFlags(), 0);

  // A set sphere counts as already placed: middle's matrix would otherwise turn it into (10, 0,
  // 14) with radius 2.
  middle->SetBoundingElement(Ryx3DBoundingSphere(RyxMathPointf(0, 0, 7), 1, 5));
  ball->SetBoundingElement(Ryx3DBoundingSphere(RyxMathPointf(50, 0, 0), 1, 5));
  ExpectSphere(top->GetBoundingElement(), 0, 0, 7, 1);  // set spheres are not recomputed
  EXPECT_EQ(top->RemoveChild(middle), 1);
  // A rep that is no longer a child gives 0 and changes nothing.
  EXPECT_EQ(top->RemoveChild(middle), 0);
  EXPECT_EQ(top->GetBoundingElement().GetFlags(), 0);
  for (Ryx3DRep* r : std::vector<Ryx3DRep*>{top, middle, other, ball})
    r->DestroyRep();
}

// One call per level would need 100000 nested stack frames, for the sphere, for passing on a
// change and for destruction.
TEST(BagSphereTest, ADeepChainIsComputedChangedAndDestroyedWithoutRecursion) {
  constexpr int kDepth = 100000;
  const long reps = RyxGetLiveCounts().reps;
  std::vector<Ryx3DBagRep*> chain;
  chain.push_back(Ryx3DBagRep::CreateRep());
  const double move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1};  // z + 1
  for (int i = 1; i < kDepth; ++i) {
    chain.push_back(Ryx3DBagRep::CreateRep());
    chain[i - 1]->AddChild(chain[i]);
    if (i % 1000 == 0) chain[i]->SetMatrix(Ryx4x4Matrix(move));
  }
  Ryx3DRep* ball = Ball(0, 0, 0, 1);
  chain.back()->AddChild(ball);
  // i = 1000, 2000, up to 99000 gives 99 bags that each add 1 to z.
  ExpectSphere(chain.front()->GetBoundingElement(), 0, 0, 99, 1);

  ball->SetBoundingElement(Ryx3DBoundingSphere(RyxMathPointf(3, 0, 0), 1, 5));
  ExpectSphere(chain.front()->GetBoundingElement(), 3, 0, 99, 1);

  // Destroying a bag leaves its child alive, so every bag in the chain needs its own call.
  for (Ryx3DBagRep* bag : chain)
    bag->DestroyRep();  // root first: each detaches
  ball->DestroyRep();
  EXPECT_EQ(RyxGetLiveCounts().reps, reps);
}

TEST(BagSphereTest, ACycleOfBagsDoesNotHang) {
  Ryx3DBagRep* a = Ryx3DBagRep::CreateRep();
  Ryx3DBagRep* b = Ryx3DBagRep::CreateRep();
  Ryx3DRep* ball = Ball(0, 0, 0, 1);
  a->AddChild(b);
  b->AddChild(a);
  b->AddChild(ball);
  // a reaches the ball through b, and b's link back to a must add nothing to the sphere.
  ExpectSphere(a->GetBoundingElement(), 0, 0, 0, 1);
  // b still lists a as a child here, so destruction has to cope with the cycle too.
  a->DestroyRep();
  b->DestroyRep();
  ball->DestroyRep();
}
}  // namespace

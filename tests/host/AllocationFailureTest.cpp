// Provoked allocation failures: null, never an exception, and only once.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "RyxHostDiagnostics.h"
#include "RyxRep.h"
#include "RyxViewpoint.h"

namespace {
TEST(AllocationFailureTest, CommandAllocationFailsOnceWithNull) {
  const RyxLiveCounts before = RyxGetLiveCounts();
  // Arms one failure for the Command kind only, so the viewpoint copy made next must neither fail
  // nor use it up.
  RyxFailNextAllocation(RyxAllocKind::Command);
  Ryx3DViewpoint vp;
  Ryx3DViewpoint* copy = new Ryx3DViewpoint(vp);  // another kind: unaffected
  ASSERT_NE(copy, nullptr);
  copy->Release();
  // A plain new can give null here only because the allocation function reports failure without
  // throwing; the constructor is then skipped.
  EXPECT_EQ(new TestCommand, nullptr);
  // vp is still alive, so this equality also requires that a viewpoint on the stack is not
  // counted, and that Release gave back the copy.
  EXPECT_EQ(RyxGetLiveCounts(), before);
  TestCommand* command = new TestCommand;
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(RyxGetLiveCounts().commands, before.commands + 1);
  delete command;
  EXPECT_EQ(RyxGetLiveCounts(), before);
}

TEST(AllocationFailureTest, ViewpointCopyFailsOnceWithNull) {
  const RyxLiveCounts before = RyxGetLiveCounts();
  Ryx3DViewpoint vp;
  RyxFailNextAllocation(RyxAllocKind::ViewpointCopy);
  EXPECT_EQ(new Ryx3DViewpoint(vp), nullptr);
  EXPECT_EQ(RyxGetLiveCounts(), before);
  Ryx3DViewpoint* copy = new Ryx3DViewpoint(vp);
  ASSERT_NE(copy, nullptr);
  copy->Release();
  EXPECT_EQ(RyxGetLiveCounts(), before);
}

TEST(AllocationFailureTest, BagCreationFailsOnceWithNullForEitherBagClass) {
  const RyxLiveCounts before = RyxGetLiveCounts();
  RyxFailNextAllocation(RyxAllocKind::CreateRep);
  EXPECT_EQ(Ryx3DBagRep::CreateRep(), nullptr);
  // Armed again because the first creation used up the failure; the same kind covers both bag
  // classes.
  RyxFailNextAllocation(RyxAllocKind::CreateRep);
  EXPECT_EQ(Ryx3DPLMBagRep::CreateRep(), nullptr);
  EXPECT_EQ(RyxGetLiveCounts(), before);
  Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
  ASSERT_NE(bag, nullptr);
  bag->DestroyRep();
}
}  // namespace

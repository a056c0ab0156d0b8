// Every kind of host object is counted while alive and uncounted once released.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "RyxApplication.h"
#include "RyxHostDiagnostics.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"

namespace {
// Creates one object of each counted kind, compares the whole set of counts with the snapshot plus
// one each, then releases everything and expects the snapshot again. Comparing whole structures
// also catches an object counted under the wrong kind. A second test checks that redraw requests
// are counted and passed on to an observer.
TEST(LiveCountsTest, EveryKindIsCountedUntilReleased) {
  const RyxLiveCounts before = RyxGetLiveCounts();
  auto* app = new RyxApplication;
  auto* viewer = new RyxVizViewer(800, 600);
  auto* command = new TestCommand;
  command->AddCallback(viewer, RyxVizViewer::VIEWER_DESTROYED(),
                       static_cast<RyxCallbackMethod>(&TestCommand::Heard), nullptr);
  app->AddTimeOut(
      34, command, nullptr, [](RyxCommand*, int, void*) {}, nullptr);
  const int counter = RyxResetTimes(-1);
  Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
  RyxRepWeakRef* weak = bag->GetWeakRef();
  auto* material = new RyxGraphicMaterial;
  bag->SetMaterial(material);
  // The bag still holds a reference, so the material stays counted until the bag is destroyed.
  material->Destroy();
  auto* path = new RyxRepPath({bag});
  // Only this copy adds to viewpointCopies; the viewer's own main viewpoint does not.
  Ryx3DViewpoint* copy = new Ryx3DViewpoint(viewer->GetMain3DViewpoint());
  RyxModelObject model({"RyxIPLMProducts"});
  RyxInterface* iface = model.QueryInterface("RyxIPLMProducts");

  RyxLiveCounts expected = before;
  expected.reps += 1;
  expected.weakRefs += 1;
  expected.materials += 1;
  expected.viewpointCopies += 1;
  expected.paths += 1;
  expected.counters += 1;
  expected.subscriptions += 1;
  expected.timeOuts += 1;
  expected.interfaces += 1;
  expected.commands += 1;
  EXPECT_EQ(RyxGetLiveCounts(), expected);

  iface->Release();
  copy->Release();
  delete path;
  weak->Release();
  bag->DestroyRep();
  RyxReleaseTimes(counter);
  // The time-out and the subscription are never removed by hand, so these three deletions have to
  // drop them.
  delete app;
  delete viewer;
  delete command;
  EXPECT_EQ(RyxGetLiveCounts(), before);
}

TEST(LiveCountsTest, RedrawRequestsAreCountedAndObserved) {
  RyxVizViewer viewer(640, 480, 2, 3);
  int observed = 0;
  viewer.SetRedrawObserver([&](const RyxVizViewer& v) {
    EXPECT_EQ(&v, &viewer);
    ++observed;
  });
  viewer.RequestRedraw();
  viewer.RequestRedraw();
  EXPECT_EQ(viewer.GetRedrawCount(), 2);
  // The observer runs within each request, and two requests in a row are not merged into one.
  EXPECT_EQ(observed, 2);
  float w = 0, h = 0;
  viewer.GetGraphicSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(viewer.GetSupport()->GetPixelAspect(), 2);
  EXPECT_EQ(viewer.GetSupport()->GetFramingScale(), 3);
}
}  // namespace

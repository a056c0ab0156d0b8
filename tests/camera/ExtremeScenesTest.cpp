// Tours of scenes with extreme but finite values, played through the controller in
// virtual time: no camera the tour writes into the viewer, and no keyframe it plans,
// is ever anything but finite.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "TourFixture.h"

namespace {

constexpr int kOrbitTour = 1;
constexpr int kViewsTour = 0;

struct Part {
  float x, y, z, radius;
};

struct ExtremeScene {
  const char* name;
  int mode;
  std::vector<Part> parts;
};

void PrintTo(const ExtremeScene& scene, std::ostream* os) {
  *os << scene.name;
}

const ExtremeScene kExtremeScenes[] = {
    // Moves between the two ends of the float range overflow their differences.
    {"FarApartOrbit", kOrbitTour, {{-3e38f, 0, 0, 1}, {3e38f, 0, 0, 1}}},
    {"FarApartViews", kViewsTour, {{-3e38f, 0, 0, 1}, {3e38f, 0, 0, 1}}},
    {"OppositeCornersOrbit", kOrbitTour, {{3e38f, 3e38f, 3e38f, 1}, {-3e38f, -3e38f, -3e38f, 1}}},
    // Moves and orbits at the top of the range, framed from far off.
    {"HighUpAndLargeOrbit", kOrbitTour, {{0, 0, 3.4e38f, 1e37f}, {0, 0, -3.4e38f, 1e37f}}},
    // Framed from far off near the end of the range: the turn's eye, and the orbit's,
    // would leave it.
    {"FarOffTheOrbitAxis", kOrbitTour, {{3.4e38f, 0, 0, 3e37f}, {3.4e38f, 3e38f, 0, 3e37f}}},
};

bool Finite(const RyxMathPointf& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
bool Finite(const RyxMathDirectionf& d) {
  return std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
}

// Every camera value of `vp` that the tour reads or writes.
::testing::AssertionResult FiniteCamera(const Ryx3DViewpoint& vp) {
  if (!Finite(vp.GetOrigin())) return ::testing::AssertionFailure() << "origin";
  if (!Finite(vp.GetTarget())) return ::testing::AssertionFailure() << "target";
  if (!Finite(vp.GetSightDirection())) return ::testing::AssertionFailure() << "sight";
  if (!Finite(vp.GetUpDirection())) return ::testing::AssertionFailure() << "up";
  if (!Finite(vp.GetProjectionDirection()))
    return ::testing::AssertionFailure() << "projection direction";
  if (!std::isfinite(vp.GetZoom()) || !std::isfinite(vp.GetAngle()))
    return ::testing::AssertionFailure() << "zoom or angle";
  return ::testing::AssertionSuccess();
}

class ExtremeScenes : public TourFixture, public ::testing::WithParamInterface<ExtremeScene> {};

TEST_P(ExtremeScenes, EveryPlannedKeyframeAndEveryFrameDrawnIsFinite) {
  const ExtremeScene& scene = GetParam();
  for (const Part& part : scene.parts)
    paths.Append(new RyxRepPath({MakePart(part.x, part.y, part.z, part.radius)}));

  int frames = 0;
  std::vector<std::string> broken;  // the first few frames that were not finite
  viewer->SetRedrawObserver([&](const RyxVizViewer& v) {
    ++frames;
    const ::testing::AssertionResult finite = FiniteCamera(v.GetMain3DViewpoint());
    if (!finite && broken.size() < 5)
      broken.push_back(std::string(finite.message()) + " at " + std::to_string(app.NowMs()) +
                       " ms, step " + std::to_string(Probe::currentStep(*controller)));
  });
  Listen();
  ASSERT_EQ(controller->Play(&paths, viewer.get(), 0, 0,
                             static_cast<RyxOrvPlayController::NavigationMode>(scene.mode)),
            S_OK);

  const PlayStep* steps = Probe::steps(*controller);
  ASSERT_NE(steps, nullptr);
  for (int s = 0; s < Probe::stepCount(*controller); ++s) {
    EXPECT_TRUE(FiniteCamera(steps[s].fromView)) << "fromView of step " << s;
    EXPECT_TRUE(FiniteCamera(steps[s].toView)) << "toView of step " << s;
  }

  RunToEnd();
  EXPECT_EQ(NoticesNamed("ReplayDone").size(), 1u);
  EXPECT_GT(frames, 0);
  EXPECT_TRUE(broken.empty()) << broken.size()
                              << " frames or more not finite, first: " << broken.front();
  viewer->SetRedrawObserver(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ExtremeScenes, ::testing::ValuesIn(kExtremeScenes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Keyframe planning on a built step table: where each step's camera starts and ends,
// the turn toward the next element and the sense of each orbit.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CameraExpect.h"
#include "RyxApplication.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"

namespace {

constexpr int kOrbitTour = 1;
constexpr int kViewsTour = 0;

class KeyframePlanning : public ::testing::Test {
 protected:
  // A main camera at `eye` looking at `target`, upright.
  void LookFrom(RyxMathPointf eye, RyxMathPointf target) {
    PlaceCamera(Main(), eye, target, {0, 0, 1});
  }

  // Builds the table of a tour over one element per centre (spheres of radius 1) and
  // plans its keyframes.
  void Plan(int mode, const std::vector<RyxMathPointf>& centres) {
    const int n = static_cast<int>(centres.size());
    for (int i = 0; i < n; ++i)
      Probe::paths(*c).Append(new RyxRepPath());
    Probe::viewer(*c) = &viewer;
    Probe::navigationMode(*c) = static_cast<RyxOrvPlayController::NavigationMode>(mode);
    Probe::SetStepCountAndTotal(*c, n);
    Probe::BuildStepTable(*c);
    ASSERT_NE(Steps(), nullptr);
    const int perPath = mode == kOrbitTour ? 3 : 14;
    for (int s = 0; s < Count(); ++s)
      Steps()[s].sphere = Sphere(centres[(s / perPath) % n]);
    before = Main();
    modificationsBefore = Main().GetModificationCount();
    Probe::PlanKeyframes(*c, Main());
  }

  static Ryx3DBoundingSphere Sphere(RyxMathPointf centre) {
    return Ryx3DBoundingSphere(centre, 1.0f, 5);
  }
  // `from` reframed on `centre` the way the planning reframes its running camera.
  Ryx3DViewpoint Reframed(const Ryx3DViewpoint& from, RyxMathPointf centre) {
    Ryx3DViewpoint vp(from);
    float w = 0, h = 0;
    viewer.GetGraphicSize(&w, &h);
    vp.Reframe(w, h, viewer.GetSupport()->GetPixelAspect(), viewer.GetSupport()->GetFramingScale(),
               Sphere(centre));
    return vp;
  }

  Ryx3DViewpoint& Main() { return viewer.GetMain3DViewpoint(); }
  PlayStep* Steps() { return Probe::steps(*c); }
  int Count() { return Probe::stepCount(*c); }

  RyxApplication app;
  RyxVizViewer viewer{640.0f, 480.0f, 1.25f, 2.0f};
  OwnController c;  // deletes the paths with the table
  Ryx3DViewpoint before;
  int modificationsBefore = 0;
};

// ---------------------------------------------------------------- both tours

struct ChainCase {
  const char* name;
  int mode;
  int paths;
};
void PrintTo(const ChainCase& tour, std::ostream* os) {
  *os << tour.name;
}

const ChainCase kChainCases[] = {
    {"OrbitOnePath", kOrbitTour, 1},
    {"OrbitThreePaths", kOrbitTour, 3},
    {"ViewsOnePath", kViewsTour, 1},
    {"ViewsTwoPaths", kViewsTour, 2},
};

class KeyframeChain : public KeyframePlanning, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(KeyframeChain, EachStepStartsWhereThePreviousEndedAndTheTourEndsWhereItBegan) {
  const ChainCase& tour = GetParam();
  const std::vector<RyxMathPointf> centres = {{0, 0, 0}, {6, 2, 1}, {-4, 5, -2}};
  LookFrom({3, -25, 9}, {0, 0, 0});
  Plan(tour.mode, std::vector<RyxMathPointf>(centres.begin(), centres.begin() + tour.paths));
  ASSERT_EQ(Count(), (tour.mode == kOrbitTour ? 3 : 14) * tour.paths + 1);

  EXPECT_TRUE(SameCamera(Steps()[0].fromView, before));
  for (int s = 1; s < Count(); ++s)
    EXPECT_TRUE(SameCamera(Steps()[s].fromView, Steps()[s - 1].toView)) << "step " << s;
  EXPECT_TRUE(SameCamera(Steps()[Count() - 1].toView, before));

  for (int s = 0; s + 1 < Count(); ++s) {
    const PlayStep& step = Steps()[s];
    SCOPED_TRACE("step " + std::to_string(s));
    if (step.kind == kTransitionStep) {
      EXPECT_EQ(step.orbitAngle, 0.0);
      // The move ends looking at its own element along its sight.
      const RyxMathPointf& centre = step.sphere.GetCenter();
      const RyxMathDirectionf towardTarget(step.toView.GetTarget() - step.toView.GetOrigin());
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(step.toView.GetTarget()[k], centre[k], 1e-4);
        EXPECT_NEAR(towardTarget[k], step.toView.GetSightDirection()[k], 1e-5);
      }
    } else if (step.kind == kOrbitStep) {
      EXPECT_TRUE(step.orbitAngle == Ryx2PI || step.orbitAngle == -Ryx2PI) << step.orbitAngle;
      EXPECT_TRUE(SameCamera(step.fromView, step.toView));
    } else {
      EXPECT_EQ(step.orbitAngle, 0.0);
      EXPECT_TRUE(SameCamera(step.fromView, step.toView));
    }
  }

  // Planning never moves the viewer's camera.
  EXPECT_TRUE(SameCamera(Main(), before));
  EXPECT_EQ(Main().GetModificationCount(), modificationsBefore);
}

INSTANTIATE_TEST_SUITE_P(Tours, KeyframeChain, ::testing::ValuesIn(kChainCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- orbit tour

TEST_F(KeyframePlanning, LastElementsMoveEndsOnTheCameraReframedOnIt) {
  LookFrom({3, -25, 9}, {0, 0, 0});
  Plan(kOrbitTour, {{2, 1, 0}});
  EXPECT_TRUE(SameCamera(Steps()[0].toView, Reframed(before, {2, 1, 0})));
}

// The height of the next element above the first: level, or far above.
class TurnTowardNext : public KeyframePlanning, public ::testing::WithParamInterface<float> {};

TEST_P(TurnTowardNext, LooksSlightlyDownTowardTheNextElementFromTheSamePoint) {
  const float nextZ = GetParam();
  LookFrom({0, -20, 0}, {0, 0, 0});
  Plan(kOrbitTour, {{0, 0, 0}, {10, 0, nextZ}});

  const Ryx3DViewpoint framed = Reframed(before, {0, 0, 0});
  const RyxMathPointf eye = framed.GetOrigin();
  const RyxMathPointf lookedAt = eye + framed.GetSightDirection() * framed.GetFocusDistance();
  const float distance = (lookedAt - eye).Norm();
  const Ryx3DViewpoint& turned = Steps()[0].toView;
  // The eye stands back from the point looked at along the handed-over sight, whose
  // vertical component is -0.1 and which is not made unit: its length is √1.01 when
  // the next element is level.
  const RyxMathVectorf back = lookedAt - turned.GetOrigin();
  EXPECT_NEAR(back.z / distance, -0.1f, 1e-6);
  if (nextZ == 0.0f) {
    EXPECT_NEAR(back.Norm() / distance, 1.0049876f, 1e-6);
  }
  // Upright: the up direction is perpendicular to the sight and points up.
  const RyxMathVectorf sight(turned.GetSightDirection());
  const RyxMathVectorf up(turned.GetUpDirection());
  EXPECT_NEAR(sight * up, 0.0f, 1e-6);
  EXPECT_GT(up.z, 0.0f);
  // The last element's move turns nowhere: it keeps the sight it came with.
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(Steps()[3].toView.GetSightDirection()[k], turned.GetSightDirection()[k]);
}

INSTANTIATE_TEST_SUITE_P(Heights, TurnTowardNext, ::testing::Values(0.0f, 40.0f),
                         [](const auto& info) { return info.param == 0 ? "Level" : "FarAbove"; });

struct OrbitSenseCase {
  const char* name;
  RyxMathPointf eye;  // the tour's starting camera looks from here at (0, 0, 0)
  std::vector<RyxMathPointf> centres;
  std::vector<double> angles;  // of the first orbits, in order
};

void PrintTo(const OrbitSenseCase& tour, std::ostream* os) {
  *os << tour.name;
}

const OrbitSenseCase kOrbitSenseCases[] = {
    // Looking along +y, the first move ends turned toward the next element: toward -x
    // is counterclockwise seen from above, toward +x clockwise. The last element's
    // move does not turn about the vertical and so orbits as the one before.
    {"CounterclockwiseApproachThenStraightOn",
     {0, -20, 0},
     {{0, 0, 0}, {-10, 0, 0}},
     {Ryx2PI, Ryx2PI}},
    {"ClockwiseApproachThenStraightOn", {0, -20, 0}, {{0, 0, 0}, {10, 0, 0}}, {-Ryx2PI, -Ryx2PI}},
    {"CounterclockwiseAfterClockwise",
     {0, -20, 0},
     {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
     {-Ryx2PI, Ryx2PI}},
    // A first move straight on, along +x onto the one element: counterclockwise.
    {"StraightOnFirstMoveTurnsCounterclockwise", {-20, 0, 0}, {{5, 0, 0}}, {Ryx2PI}},
};

class OrbitSense : public KeyframePlanning, public ::testing::WithParamInterface<OrbitSenseCase> {};

TEST_P(OrbitSense, FollowsTheTurnOfTheSightAtTheEndOfTheApproach) {
  const OrbitSenseCase& tour = GetParam();
  LookFrom(tour.eye, {0, 0, 0});
  Plan(kOrbitTour, tour.centres);
  for (size_t i = 0; i < tour.angles.size(); ++i)
    EXPECT_EQ(Steps()[3 * i + 1].orbitAngle, tour.angles[i]) << "orbit of path " << i;
}

INSTANTIATE_TEST_SUITE_P(Approaches, OrbitSense, ::testing::ValuesIn(kOrbitSenseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyframePlanning, WithoutTableOrViewerNothingIsPlanned) {
  Probe::PlanKeyframes(*c, Main());  // no table yet
  LookFrom({3, -25, 9}, {0, 0, 0});
  Plan(kOrbitTour, {{2, 1, 0}});
  const Ryx3DViewpoint planned = Steps()[0].toView;
  Probe::viewer(*c) = nullptr;
  LookFrom({0, -20, 0}, {0, 0, 0});
  Probe::PlanKeyframes(*c, Main());
  EXPECT_TRUE(SameCamera(Steps()[0].toView, planned));
}

// ---------------------------------------------------------------- standard-views tour

TEST_F(KeyframePlanning, StandardViewsAreVisitedInOrderAndCarriedFromPathToPath) {
  LookFrom({3, -25, 9}, {0, 0, 0});
  Plan(kViewsTour, {{0, 0, 0}, {8, 3, 1}});
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 7; ++j) {
      SCOPED_TRACE("path " + std::to_string(i) + " view " + std::to_string(j));
      const PlayStep& move = Steps()[14 * i + 2 * j];
      const PlayStep& hold = Steps()[14 * i + 2 * j + 1];
      Ryx3DViewpoint view;
      Probe::SetStdViewpoint(*c, view, j);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(move.toView.GetSightDirection()[k], view.GetSightDirection()[k]);
        EXPECT_EQ(move.toView.GetUpDirection()[k], view.GetUpDirection()[k]);
      }
      EXPECT_TRUE(SameCamera(hold.fromView, move.toView));
      EXPECT_TRUE(SameCamera(hold.toView, move.toView));
    }
  }
  // The second element's first move starts on the first element's view 6.
  EXPECT_TRUE(SameCamera(Steps()[14].fromView, Steps()[12].toView));
  EXPECT_EQ(Steps()[14].fromView.GetSightDirection().y, -1.0f);
}

}  // namespace

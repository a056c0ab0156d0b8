// Keyframe planning on a built step table: where each step's camera starts and ends,
// the turn toward the next element and the sense of each orbit.
#include <gtest/gtest.h>

#include <cmath>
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
      c->_paths.Append(new RyxRepPath());
    c->_viewer = &viewer;
    c->_navigationMode = static_cast<RyxOrvPlayController::NavigationMode>(mode);
    c->SetStepCountAndTotal(n);
    c->BuildStepTable();
    ASSERT_NE(Steps(), nullptr);
    const int perPath = mode == kOrbitTour ? 3 : 14;
    for (int s = 0; s < Count(); ++s)
      Steps()[s].sphere = Sphere(centres[(s / perPath) % n]);
    before = Main();
    modificationsBefore = Main().GetModificationCount();
    c->PlanKeyframes(Main());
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
  PlayStep* Steps() { return c->_steps; }
  int Count() { return c->_stepCount; }

  RyxApplication app;
  RyxVizViewer viewer{640.0f, 480.0f, 1.25f, 2.0f};
  OwnTour c;  // deletes the paths with the table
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

// Where the next element lies from the first (at the origin, radius 1), and from where
// the tour's starting camera looks at the first.
struct TurnCase {
  const char* name;
  RyxMathPointf eye;   // the starting camera looks from here at (0, 0, 0)
  RyxMathPointf next;  // centre of the next element
  float heading[2];    // the horizontal heading the turned sight takes, unit
  bool level;          // the next element is level with the first, off to one side
};

void PrintTo(const TurnCase& turn, std::ostream* os) {
  *os << turn.name;
}

constexpr float kHalfRoot2 = 0.70710677f;
const TurnCase kTurnCases[] = {
    {"Level", {0, -20, 0}, {10, 0, 0}, {1, 0}, true},
    {"LevelDiagonal", {0, -20, 0}, {-6, 6, 0}, {-kHalfRoot2, kHalfRoot2}, true},
    {"FortyFiveDegreesAbove", {0, -20, 0}, {10, 0, 10}, {1, 0}, false},
    {"FarAbove", {0, -20, 0}, {10, 0, 40}, {1, 0}, false},
    // No horizontal offset to the next element: the camera keeps its heading.
    {"StraightAbove", {0, -20, 0}, {0, 0, 10}, {0, 1}, false},
    // Looked at from above, the framed camera's point looked at is off the centre by
    // its rounding: still straight above.
    {"StraightAboveSeenFromAbove", {0, -40, 18}, {0, 0, 1.2f}, {0, 1}, false},
    {"StraightBelow", {-20, 0, 0}, {0, 0, -10}, {1, 0}, false},
    {"CoincidentCentres", {0, 20, 0}, {0, 0, 0}, {0, -1}, false},
    // Nor does the current sight give a heading when it looks straight down: +x.
    {"StraightAboveLookingStraightDown", {0, 0, 20}, {0, 0, 10}, {1, 0}, false},
};

class TurnTowardNext : public KeyframePlanning, public ::testing::WithParamInterface<TurnCase> {
 protected:
  void SetUp() override {
    LookFrom(GetParam().eye, {0, 0, 0});
    Plan(kOrbitTour, {{0, 0, 0}, GetParam().next});
    const Ryx3DViewpoint framed = Reframed(before, {0, 0, 0});
    lookedAt = framed.GetOrigin() + framed.GetSightDirection() * framed.GetFocusDistance();
    distance = (lookedAt - framed.GetOrigin()).Norm();
    ASSERT_GT(distance, 1.0f);  // the framed eye is outside the element
  }
  // The first element's move ends on the turned camera; its orbit turns that camera.
  const Ryx3DViewpoint& Turned() { return Steps()[0].toView; }

  RyxMathPointf lookedAt;  // the point the camera framed on the first element looks at
  float distance = 0;      // the framing distance: from that camera's eye to lookedAt
};

// An upright camera: unit up, perpendicular to the sight, pointing up (more than 60°
// from the horizontal, as every turned sight looks less than 30° down).
::testing::AssertionResult Upright(const Ryx3DViewpoint& vp) {
  const RyxMathVectorf sight(vp.GetSightDirection());
  const RyxMathVectorf up(vp.GetUpDirection());
  if (std::fabs(up.Norm() - 1.0f) > 1e-6f)
    return ::testing::AssertionFailure() << "up of length " << up.Norm();
  if (std::fabs(sight * up) > 1e-6f)
    return ::testing::AssertionFailure() << "up · sight is " << sight * up;
  if (!(up.z > 0.5f)) return ::testing::AssertionFailure() << "up.z is " << up.z;
  return ::testing::AssertionSuccess();
}

TEST_P(TurnTowardNext, LooksSlightlyDownTowardTheNextElementFromTheFramingDistance) {
  const TurnCase& turn = GetParam();
  // The eye stays at the framing distance from the point looked at, and looks at it
  // along the turned sight: the heading toward the next element (or kept) with a
  // vertical part of -0.1 against a horizontal part of the length the heading has.
  const RyxMathVectorf back = lookedAt - Turned().GetOrigin();
  EXPECT_NEAR(back.Norm() / distance, 1.0f, 1e-6);
  const RyxMathDirectionf sight = Turned().GetSightDirection();
  const RyxMathDirectionf toward(turn.next - lookedAt);
  const float horizontal = turn.next.x == 0 && turn.next.y == 0
                               ? 1.0f
                               : std::sqrt(toward.x * toward.x + toward.y * toward.y);
  const RyxMathDirectionf expected(
      RyxMathVectorf(turn.heading[0] * horizontal, turn.heading[1] * horizontal, -0.1f));
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(sight[k], expected[k], 1e-6) << "sight " << k;
    EXPECT_NEAR(back[k] / distance, expected[k], 1e-5) << "eye " << k;
  }
  EXPECT_TRUE(Upright(Turned()));
  if (turn.level) {
    // Level, the sight and up are bit for bit those of the sight handed over before the
    // eye was kept at the framing distance: the unit heading with -0.1 as its vertical
    // part, not made unit (the camera makes it unit; the up is built from it). The eye
    // stands on that sight exactly the framing distance from the point looked at.
    RyxMathDirectionf handed(turn.next - lookedAt);
    handed.z = -0.1f;
    const RyxMathDirectionf unitSight(RyxMathVectorf{handed});
    const RyxMathDirectionf up((handed ^ RyxMathVectorf(0, 0, 1)) ^ handed);
    const RyxMathPointf eye = lookedAt - distance * unitSight;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(sight[k], unitSight[k]) << "sight " << k;
      EXPECT_EQ(Turned().GetUpDirection()[k], up[k]) << "up " << k;
      EXPECT_EQ(Turned().GetOrigin()[k], eye[k]) << "eye " << k;
    }
  }
  // The last element's move turns nowhere: it keeps the sight it came with.
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(Steps()[3].toView.GetSightDirection()[k], sight[k]);
}

TEST_P(TurnTowardNext, OrbitKeepsTheEyeOutsideTheElementAndTheCameraUpright) {
  const PlayStep& orbit = Steps()[1];
  RyxMathLine axis(RyxMathPoint(0, 0, 0), RyxMathVector(0, 0, 1));
  c->RotateViewpoint(orbit.fromView, orbit.orbitAngle, axis, orbit.duration, 0.0f);
  for (int i = 0; i <= 12; ++i) {
    const float t = orbit.duration * static_cast<float>(i) / 12;
    SCOPED_TRACE("t = " + std::to_string(t));
    c->UpdateViewpoint(t);
    // The orbit turns about the vertical through the centre, which the camera framed
    // on the element looks at.
    const RyxMathVectorf fromCentre = Main().GetOrigin() - RyxMathPointf(0, 0, 0);
    EXPECT_NEAR(fromCentre.Norm() / distance, 1.0f, 1e-5);
    EXPECT_TRUE(Upright(Main()));
  }
}

INSTANTIATE_TEST_SUITE_P(NextElements, TurnTowardNext, ::testing::ValuesIn(kTurnCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
  c->PlanKeyframes(Main());  // no table yet
  LookFrom({3, -25, 9}, {0, 0, 0});
  Plan(kOrbitTour, {{2, 1, 0}});
  const Ryx3DViewpoint planned = Steps()[0].toView;
  c->_viewer = nullptr;
  LookFrom({0, -20, 0}, {0, 0, 0});
  c->PlanKeyframes(Main());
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
      c->SetStdViewpoint(view, j);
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

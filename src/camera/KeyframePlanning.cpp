// Keyframe planning: every step's start and end cameras and every orbit's signed
// angle, planned on a running copy of the main viewpoint so that each step starts
// where the one before it ends. The viewer's camera is never moved here.
#include "camera/KeyframePlanning.h"

#include <cmath>
#include <limits>

#include "RyxMath.h"
#include "RyxViewpoint.h"
#include "camera/CameraCapture.h"
#include "camera/CameraMaths.h"
#include "camera/StandardViews.h"

namespace {

// The vertical component the sight is given on the turn toward the next element,
// against a horizontal part of length 1 when the next element is level: a slight
// downward look.
constexpr float kTurnedSightZ = -0.1f;

// The rounding of the point a camera looks at, eye + sight × focus distance, in
// units of the largest eye coordinate plus the focus distance: a few float steps.
constexpr float kLookedAtRounding = 8.0f * std::numeric_limits<float>::epsilon();

float LargestCoordinate(const RyxMathPointf& p) {
  return std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
}

// The heading of `sight` about the vertical: its horizontal part made unit. A sight
// with no horizontal part (looking straight up or down) gives the scene's +x, the
// heading the host gives a null vector.
RyxMathDirectionf HorizontalHeading(const RyxMathDirectionf& sight) {
  if (sight.x == 0.0f && sight.y == 0.0f) return RyxMathDirectionf(1.0f, 0.0f, 0.0f);
  return RyxMathDirectionf(RyxMathVectorf(sight.x, sight.y, 0.0f));
}

// Turns `view` on the point it looks at toward `next`: the sight takes the unit
// direction toward `next` with its vertical component replaced by kTurnedSightZ, and
// the camera is set upright with respect to z. All in single precision.
//
// The eye stays at the distance it had from the point looked at: it stands back along
// the turned sight made unit. (Placed along the turned sight as it is, the eye would
// come closer whenever the next element is not level, and lie inside the element when
// it is straight above or below.) The sight handed to the viewpoint, which makes it
// unit itself, and the up built from it are the unnormalised turned sight's, so a
// level turn writes the same directions as ever.
//
// A next element straight above or below the point looked at (or at that very point,
// within the rounding of that point) gives no heading to turn to: the camera keeps the
// heading it has. Without that, the
// sight would be vertical and the up vector, built across it, null.
void TurnTowardNext(Ryx3DViewpoint& view, const RyxMathPointf& next) {
  const RyxMathPointf eye = view.GetOrigin();
  const RyxMathDirectionf sight = view.GetSightDirection();
  const float focusDistance = view.GetFocusDistance();
  const RyxMathPointf lookedAt = eye + sight * focusDistance;

  const RyxMathVectorf towardNext = next - lookedAt;
  RyxMathDirectionf turned(towardNext);
  // The point looked at carries the rounding of the sum that gives it, so a next
  // element straight above the framed one is off by that much: a horizontal offset
  // within it is none. So is one too small to survive making the direction unit.
  const float rounding = kLookedAtRounding * (LargestCoordinate(eye) + focusDistance);
  const bool noHeading = !(std::hypot(towardNext.x, towardNext.y) > rounding) ||
                         (turned.x == 0.0f && turned.y == 0.0f);
  if (noHeading) turned = HorizontalHeading(sight);
  turned.z = kTurnedSightZ;
  const RyxMathDirectionf unitSight(RyxMathVectorf{turned});

  const float distance = (lookedAt - eye).Norm();
  view.SetOrigin(lookedAt - distance * unitSight);
  view.SetSightDirection(turned);
  const RyxMathVectorf vertical(0.0f, 0.0f, 1.0f);
  view.SetUpDirection(RyxMathDirectionf((turned ^ vertical) ^ turned));
}

// Applies `change` to `view` when the camera it gives is finite, and leaves `view` as
// it is otherwise: far off at the ends of the float range a reframe or a turn can push
// the eye past them, and a keyframe is never anything but finite. The step then keeps
// the running camera where it was.
template <typename Change>
void ChangeIfFinite(Ryx3DViewpoint& view, const Change& change) {
  Ryx3DViewpoint changed(view);
  change(changed);
  CameraState camera;
  CaptureCameraState(changed, camera);
  if (IsFiniteCamera(camera)) view = changed;
}

// The sense in which the sight turns about the vertical at the end of the move of
// `transition` (which ends on the start camera of `orbit`): 1 counterclockwise seen
// from above, -1 clockwise, a zero when it does not turn about the vertical. The
// sight at 90 % of the move, on the same ease curve as the move itself, is compared
// with the sight at its end.
float SightTurnAboutVertical(const PlayStep& transition, const PlayStep& orbit) {
  const float duration = transition.duration;
  const float nearEnd = static_cast<float>(static_cast<double>(duration) * 0.9);
  const RyxMathPointf startEye = transition.fromView.GetOrigin();
  const RyxMathPointf startTarget = transition.fromView.GetTarget();
  const RyxMathPointf endEye = orbit.fromView.GetOrigin();
  const RyxMathPointf endTarget = orbit.fromView.GetTarget();

  EaseAtTime ease(nearEnd, duration);
  RyxMathPointf eye, target;
  for (int c = 0; c < 3; ++c)
    eye[c] = ease(startEye[c], endEye[c]);
  for (int c = 0; c < 3; ++c)
    target[c] = ease(startTarget[c], endTarget[c]);

  const RyxMathDirectionf sightNearEnd(target - eye);
  const RyxMathDirectionf sightAtEnd(endTarget - endEye);
  const float k = (sightNearEnd ^ sightAtEnd) * RyxMathVectorf(RyxMathVector(RyxMathK));
  if (k > 0) return 1.0f;
  if (k < 0) return -1.0f;
  return k;
}

// The closing move: from where the last element left the camera back to the camera
// the tour started from. It never reads an orbit angle.
void CloseTour(PlayStep& closing, const Ryx3DViewpoint& running, const Ryx3DViewpoint& main) {
  closing.fromView = running;
  closing.toView = main;
}

// Reframes `running` on the sphere of `step`, unless the camera that gives is not
// finite.
void ReframeOn(Ryx3DViewpoint& running, const KeyframeFraming& framing, const PlayStep& step) {
  ChangeIfFinite(running, [&](Ryx3DViewpoint& view) {
    view.Reframe(framing.width, framing.height, framing.pixelAspect, framing.framingScale,
                 step.sphere);
  });
}

}  // namespace

void PlanOrbitKeyframes(const TourMode& mode, PlayStep* steps, int pathCount,
                        const KeyframeFraming& framing, const Ryx3DViewpoint& main) {
  const int n = pathCount;
  const int stride = mode.StepsPerPath();
  Ryx3DViewpoint running(main);
  for (int i = 0; i < n; ++i) {
    PlayStep& transition = steps[stride * i];
    PlayStep& orbit = steps[stride * i + 1];
    PlayStep& hold = steps[stride * i + 2];

    transition.fromView = running;
    transition.orbitAngle = 0.0;
    ReframeOn(running, framing, transition);
    if (i < n - 1) {
      const RyxMathPointf& next = steps[stride * (i + 1)].sphere.GetCenter();
      ChangeIfFinite(running, [&](Ryx3DViewpoint& view) { TurnTowardNext(view, next); });
    }
    transition.toView = running;

    orbit.fromView = running;
    orbit.toView = running;
    // The orbit keeps turning the way the approach was turning. Without a turn about
    // the vertical, the first orbit goes counterclockwise and every later one as the
    // orbit before it.
    double angle = static_cast<double>(SightTurnAboutVertical(transition, orbit)) * Ryx2PI;
    if (angle == 0.0) angle = i == 0 ? Ryx2PI : steps[stride * (i - 1) + 1].orbitAngle;
    orbit.orbitAngle = angle;

    hold.fromView = running;
    hold.toView = running;
    hold.orbitAngle = 0.0;
  }
  CloseTour(steps[stride * n], running, main);
}

void PlanStandardViewKeyframes(const TourMode& mode, PlayStep* steps, int pathCount,
                               const KeyframeFraming& framing, const Ryx3DViewpoint& main) {
  const int n = pathCount;
  const int stride = mode.StepsPerPath();
  Ryx3DViewpoint running(main);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < mode.visitsPerPath; ++j) {
      PlayStep& transition = steps[stride * i + mode.stepsPerVisit * j];
      PlayStep& hold = steps[stride * i + mode.stepsPerVisit * j + 1];

      transition.fromView = running;
      transition.orbitAngle = 0.0;
      SetStandardView(running, j);
      ReframeOn(running, framing, transition);
      transition.toView = running;

      hold.fromView = running;
      hold.toView = running;
      hold.orbitAngle = 0.0;
    }
  }
  CloseTour(steps[stride * n], running, main);
}

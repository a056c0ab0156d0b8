// The seven standard views of the standard-views tour, in the scene's axes with +z
// the vertical.
#include "camera/StandardViews.h"

#include <cmath>

#include "RyxMath.h"
#include "RyxViewpoint.h"
#include "camera/CameraMaths.h"

namespace {

struct ViewDirections {
  RyxMathDirection sight;
  RyxMathDirection up;
};

// The isometric view, looking from the +x, +y, +z side toward the origin and set
// upright: the up direction is (sight × Z) × sight, made unit.
ViewDirections IsometricView() {
  const double c = (1.0 / std::sqrt(3.0)) * -1.0;
  const RyxMathVector sight(c, c, c);
  const RyxMathVector vertical(0.0, 0.0, 1.0);
  const RyxMathVector side = sight ^ vertical;
  const RyxMathVector up = side ^ sight;
  return {RyxMathDirection(c, c, c), NormalisedDirection(up)};
}

ViewDirections StandardView(int index) {
  switch (index) {
    case 0:
      return IsometricView();
    case 1:  // straight down
      return {RyxMathDirection(0, 0, -1), RyxMathDirection(-1, 0, 0)};
    case 2:  // along -x
      return {RyxMathDirection(-1, 0, 0), RyxMathDirection(0, 0, 1)};
    case 3:  // along +y
      return {RyxMathDirection(0, 1, 0), RyxMathDirection(0, 0, 1)};
    case 5:  // straight up
      return {RyxMathDirection(0, 0, 1), RyxMathDirection(-1, 0, 0)};
    case 6:  // along -y
      return {RyxMathDirection(0, -1, 0), RyxMathDirection(0, 0, 1)};
    case 4:  // along +x; also every index outside 0 to 6
    default:
      return {RyxMathDirection(1, 0, 0), RyxMathDirection(0, 0, 1)};
  }
}

}  // namespace

void SetStandardView(Ryx3DViewpoint& viewpoint, int index) {
  const ViewDirections view = StandardView(index);
  viewpoint.BeginModification();
  viewpoint.SetSightDirectionAs(RyxMathDirectionf(view.sight));
  viewpoint.SetUpDirection(RyxMathDirectionf(view.up));
  viewpoint.EndModification(1);
}

// Mouse navigation of the live window, on the viewer's camera: a turntable about a
// pivot (the centre of the element in focus) with the scene's up axis, +Z, kept
// vertical. Pure camera maths on a host viewpoint; the window turns mouse motion
// into these calls.
#pragma once

#include <array>

class Ryx3DViewpoint;

namespace ryxtour::render {

using Point3 = std::array<double, 3>;

// Radians of turn per pixel of drag.
constexpr double kTurnPerPixel = 0.008;
// Each step of the mouse wheel brings the eye this much closer (the distance to the
// target times this factor; its inverse backwards).
constexpr double kZoomPerStep = 0.85;

// Turns the camera rigidly about `pivot`: by -dx × kTurnPerPixel about the vertical
// line through it (dragging right swings the scene right), then by -dy × kTurnPerPixel
// about the horizontal axis across the sight (dragging up looks from higher), the
// sight kept at least a degree from straight up or down. Origin, target, sight, up and
// the projection direction all turn; distances are kept.
void Orbit(Ryx3DViewpoint& camera, const Point3& pivot, double dx, double dy);

// Slides the camera (origin, target and `pivot` with them) across the sight so that
// the scene under the cursor follows a drag of (dx, dy) pixels (y down) in a view
// `viewHeight` pixels high, measured at the target's distance.
void Pan(Ryx3DViewpoint& camera, Point3& pivot, double dx, double dy, double viewHeight);

// `steps` of the wheel (positive: closer): perspective moves the eye along the sight
// toward the target (never onto it), parallel narrows the zoom; each step by
// kZoomPerStep.
void Zoom(Ryx3DViewpoint& camera, double steps);

}  // namespace ryxtour::render

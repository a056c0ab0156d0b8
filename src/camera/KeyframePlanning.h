// Keyframe planning, one function per tour mode: every step's start and end cameras
// and every orbit's signed angle, planned on a running copy of the tour's starting
// camera so that each step starts where the one before it ends.
#pragma once

#include "common/PlayStep.h"

class Ryx3DViewpoint;

// Steps per path of each tour's table.
constexpr int kOrbitStepsPerPath = 3;  // move, orbit, hold
constexpr int kViewStepsPerPath = 14;  // a move and a hold for each standard view

// What the host's reframing takes besides the sphere: the viewer's graphic size and
// two values of its drawing support, read once per tour start.
struct KeyframeFraming {
  float width = 0;
  float height = 0;
  float pixelAspect = 0;
  float framingScale = 0;
};

// Plans the orbit tour's records `steps` (kOrbitStepsPerPath per path for `pathCount`
// paths, at least 1, then the closing step), from `main`, the camera the tour starts
// from, back to it. Writes fromView, toView and orbitAngle (the closing step's angle is
// not written); reads duration and sphere. Every keyframe is finite.
void PlanOrbitKeyframes(PlayStep* steps, int pathCount, const KeyframeFraming& framing,
                        const Ryx3DViewpoint& main);

// The same for the standard-views tour (kViewStepsPerPath per path).
void PlanStandardViewKeyframes(PlayStep* steps, int pathCount, const KeyframeFraming& framing,
                               const Ryx3DViewpoint& main);

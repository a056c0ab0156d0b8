// Keyframe planning, one function per tour mode: every step's start and end cameras
// and every orbit's signed angle, planned on a running copy of the tour's starting
// camera so that each step starts where the one before it ends. Both are
// PlanKeyframesFunction (common/TourMode.h); `mode` gives the layout of the table.
#pragma once

#include "common/TourMode.h"

// The orbit tour: one visit per path of a move, an orbit and a hold. The move frames
// the element and, for every element but the last, turns toward the next one; the
// orbit turns the full circle in the sense the sight was turning at the end of the
// move; the hold rests there.
void PlanOrbitKeyframes(const TourMode& mode, PlayStep* steps, int pathCount,
                        const KeyframeFraming& framing, const Ryx3DViewpoint& main);

// The standard-views tour: one visit per standard view and path, visit j of a path on
// view j: a move that turns to the view and frames the element, then a hold.
void PlanStandardViewKeyframes(const TourMode& mode, PlayStep* steps, int pathCount,
                               const KeyframeFraming& framing, const Ryx3DViewpoint& main);

// The step table: its two patterns, counts, total duration, end positions and the
// lookups by position and by focus index.
#include <algorithm>
#include <climits>
#include <new>

#include "RyxOrvPlayController.h"
#include "RyxRep.h"
#include "common/PlayStep.h"

namespace {

// Seconds of each step kind, per tour.
constexpr float kOrbitTransition = 3.0f;
constexpr float kOrbitTurn = 6.0f;
constexpr float kOrbitHold = 0.1f;
constexpr float kViewTransition = 2.0f;
constexpr float kViewHold = 1.0f;
constexpr int kStandardViewCount = 7;

// The resolution of one path's leaf, shared by every record of that path.
struct LeafResolution {
  RyxRepPath* path = nullptr;
  Ryx3DRep* leaf = nullptr;
  Ryx3DBoundingSphere sphere;
  Ryx4x4Matrix matrix;
  int style = 0;
};

// Writes one record and advances the running end position. The end positions are
// accumulated in single precision and never rescaled.
void WriteStep(PlayStep& step, int kind, int focusIndex, float duration, const LeafResolution& leaf,
               float totalDuration, float& sum) {
  step.kind = kind;
  step.focusIndex = focusIndex;
  step.duration = duration;
  sum = sum + duration / totalDuration;
  step.endPos = sum;
  step.path = leaf.path;
  step.leafRef = leaf.leaf != nullptr ? leaf.leaf->GetWeakRef() : nullptr;
  step.matrix = leaf.matrix;
  step.sphere = leaf.sphere;
  step.orbitAngle = 0.0;
  step.leafStyle = leaf.style;
}

}  // namespace

void RyxOrvPlayController::SetStepCountAndTotal(int pathCount) {
  const int n = pathCount;
  // A count of records that an int cannot hold leaves no table to build.
  if (n < 0 || n > (INT_MAX - 1) / 14) {
    _totalDuration = 0.0f;
    _stepCount = 0;
    return;
  }
  if (_navigationMode == Orbit) {
    _totalDuration = static_cast<float>(n) * 9.1f + 3.0f;
    _stepCount = 3 * n + 1;
  } else {
    _totalDuration = static_cast<float>(static_cast<double>(7 * n) * 3.0 + 2.0);
    _stepCount = 14 * n + 1;
  }
}

void RyxOrvPlayController::BuildStepTable() {
  // The records' viewpoints, matrices and spheres are default-constructed here. A
  // table too large for memory leaves no table (the tour start then refuses).
  if (_stepCount <= 0) return;
  _steps = new (std::nothrow) PlayStep[static_cast<std::size_t>(_stepCount)];
  if (_steps == nullptr) return;
  float sum = 0.0f;
  int s = 0;
  const bool orbitTour = _navigationMode == Orbit;
  // One leaf resolution per path, copied into each of its records.
  for (int i = 0; i < _paths.Size(); ++i) {
    LeafResolution leaf;
    leaf.path = _paths[i];
    GetLeafRep(leaf.path, &leaf.leaf, leaf.sphere, leaf.matrix, leaf.style);
    if (orbitTour) {
      WriteStep(_steps[s++], kTransitionStep, i, kOrbitTransition, leaf, _totalDuration, sum);
      WriteStep(_steps[s++], kOrbitStep, i, kOrbitTurn, leaf, _totalDuration, sum);
      WriteStep(_steps[s++], kHoldStep, i, kOrbitHold, leaf, _totalDuration, sum);
    } else {
      for (int v = 0; v < kStandardViewCount; ++v) {
        WriteStep(_steps[s++], kTransitionStep, v, kViewTransition, leaf, _totalDuration, sum);
        WriteStep(_steps[s++], kHoldStep, v, kViewHold, leaf, _totalDuration, sum);
      }
    }
  }
  // The closing step: the move back to the starting camera, on the first element.
  LeafResolution first;
  first.path = _steps[0].path;
  first.leaf = _steps[0].Leaf();
  first.sphere = _steps[0].sphere;
  first.matrix = _steps[0].matrix;
  first.style = _steps[0].leafStyle;
  WriteStep(_steps[s], kTransitionStep, 0, orbitTour ? kOrbitTransition : kViewTransition, first,
            _totalDuration, sum);
}

int RyxOrvPlayController::FindStepByPos(float pos) const {
  if (_steps == nullptr || _stepCount <= 0) return -1;
  // The first step whose end lies strictly after pos. End positions never decrease, so
  // a binary search finds the same step as a scan from step 0; NaN finds none.
  const PlayStep* begin = _steps;
  const PlayStep* end = begin + _stepCount;
  const PlayStep* found = std::upper_bound(
      begin, end, pos, [](float p, const PlayStep& step) { return p < step.endPos; });
  return found == end ? -1 : static_cast<int>(found - begin);
}

float RyxOrvPlayController::GetStepStartPos(int step) const {
  if (step <= 0 || step > _stepCount || _steps == nullptr) return 0.0f;
  return _steps[step - 1].endPos;
}

int RyxOrvPlayController::FindStepByFocus(int focus) const {
  for (int i = 0; i < _stepCount && _steps != nullptr; ++i)
    if (_steps[i].focusIndex == focus) return i;
  return -1;
}

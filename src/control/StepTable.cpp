// The step table, laid out by the description of the tour's mode (control/TourModes.h):
// its count, total duration, records and end positions, and the lookups by position
// and by focus index.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <limits>
#include <new>

#include "RyxRep.h"
#include "common/PlayStep.h"
#include "control/Tour.h"
#include "control/TourModes.h"
#include "emphasis/LeafResolution.h"

namespace {

// The resolution of one path's leaf, shared by every record of that path; its
// placement is held once, in the table's storage.
struct LeafResolution {
  RyxRepPath* path = nullptr;
  Ryx3DRep* leaf = nullptr;
  Ryx3DBoundingSphere sphere;
  const Ryx4x4Matrix* matrix = nullptr;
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

void RyxOrvTour::SetStepCountAndTotal(int pathCount) {
  const int n = pathCount;
  // A count of records that an int cannot hold, in any mode, leaves no table to build.
  if (n < 0 || n > (INT_MAX - 1) / MostStepsPerPath()) {
    _totalDuration = 0.0f;
    _stepCount = 0;
    return;
  }
  const TourMode& mode = TourModeFor(_navigationMode);
  _totalDuration = mode.totalDuration(mode, n);
  _stepCount = static_cast<int>(mode.StepCount(n));
}

void RyxOrvTour::BuildStepTable() {
  // A table too large for memory leaves no table (the tour start then refuses).
  if (_stepCount <= 0) return;
  const auto count = static_cast<std::size_t>(_stepCount);
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(PlayStep)) return;
  const auto pathCount = static_cast<std::size_t>(_paths.Size());
  const std::size_t recordBytes = count * sizeof(PlayStep);
  if (pathCount > (std::numeric_limits<std::size_t>::max() - recordBytes) / sizeof(Ryx4x4Matrix))
    return;
  const std::size_t bytes = recordBytes + pathCount * sizeof(Ryx4x4Matrix);
  // Storage that nothing has touched: each record is constructed and written in one go,
  // so every page of the table is first touched, and then filled, while it is at hand.
  // (Default-constructing the whole table first and writing it afterwards went over
  // memory twice, the second time long after a large table had left the cache.) The
  // paths' placements follow the records, one per path.
  auto* storage = new (std::nothrow) unsigned char[bytes];
  if (storage == nullptr) return;
  AdviseLargeStepTable(storage, bytes);
  auto* steps = reinterpret_cast<PlayStep*>(storage);
  auto* placements = reinterpret_cast<Ryx4x4Matrix*>(storage + recordBytes);
  int made = 0;  // records constructed so far
  // A record, constructed in place and counted before anything can fail on it.
  const auto next = [&]() -> PlayStep& {
    PlayStep* step = new (&steps[made]) PlayStep;
    ++made;
    return *step;
  };
  try {
    float sum = 0.0f;
    const TourMode& mode = TourModeFor(_navigationMode);
    // The visit's rules as local values, which the host calls below cannot be thought to
    // change: they stay in registers from record to record.
    const int visits = mode.visitsPerPath;
    const int stepsPerVisit = mode.stepsPerVisit;
    TourStepRule rules[TourMode::kMostStepsPerVisit] = {};
    for (int k = 0; k < stepsPerVisit; ++k)
      rules[k] = mode.visit[k];
    // One leaf resolution per path, copied into each of its records.
    for (int i = 0; i < _paths.Size(); ++i) {
      LeafResolution leaf;
      leaf.path = _paths[i];
      Ryx4x4Matrix* placement = new (&placements[i]) Ryx4x4Matrix;
      GetLeafRep(leaf.path, &leaf.leaf, leaf.sphere, *placement, leaf.style);
      leaf.matrix = placement;
      for (int v = 0; v < visits; ++v) {
        for (int k = 0; k < stepsPerVisit; ++k) {
          const int focus = rules[k].focus == FocusRule::kPathIndex ? i : v;
          WriteStep(next(), rules[k].kind, focus, rules[k].duration, leaf, _totalDuration, sum);
        }
      }
    }
    // The closing step: the move back to the starting camera, on the first element.
    LeafResolution first;
    first.path = steps[0].path;
    first.leaf = steps[0].Leaf();
    first.sphere = steps[0].sphere;
    first.matrix = steps[0].matrix;
    first.style = steps[0].leafStyle;
    WriteStep(next(), kTransitionStep, 0, mode.closingDuration, first, _totalDuration, sum);
  } catch (...) {
    // Memory ran out on a weak reference: the records made so far go again.
    DestroyStepTable(steps, made);
    throw;
  }
  _steps = steps;
}

int RyxOrvTour::FindStepByPos(float pos) const {
  if (_steps == nullptr || _stepCount <= 0) return -1;
  // The first step whose end lies strictly after pos. End positions never decrease, so
  // a binary search finds the same step as a scan from step 0; NaN finds none.
  const PlayStep* begin = _steps;
  const PlayStep* end = begin + _stepCount;
  const PlayStep* found = std::upper_bound(
      begin, end, pos, [](float p, const PlayStep& step) { return p < step.endPos; });
  return found == end ? -1 : static_cast<int>(found - begin);
}

int RyxOrvTour::FindStepByFocus(int focus) const {
  for (int i = 0; i < _stepCount && _steps != nullptr; ++i)
    if (_steps[i].focusIndex == focus) return i;
  return -1;
}

void RyxOrvTour::GetLeafRep(RyxRepPath* path, Ryx3DRep** leaf, Ryx3DBoundingSphere& sphere,
                            Ryx4x4Matrix& matrix, int& style) const {
  ResolveLeaf(path, leaf, sphere, matrix, style, _styleSlot);
}

// What a tour start should have built, worked out independently of the controller
// from the documented step patterns: the steps' end positions and focus indices, so
// that the tester knows which seeks and focus jumps must succeed.
#pragma once

#include <vector>

struct TourShape {
  int paths = 0;       // distinct non-null paths
  bool orbit = false;  // mode 1
  bool loop = false;
  bool highlight = false;
  float total = 0;              // seconds
  std::vector<float> endPos;    // per step, accumulated in single precision
  std::vector<int> focusIndex;  // per step

  // The shape of a tour of `n` ≥ 1 distinct paths in navigation mode `mode`.
  static TourShape Of(int n, int mode, bool loop, bool highlight);

  // The step that holds `pos`: the first whose end lies beyond it; a negative position
  // falls in step 0; NaN and positions at or past the closing step's end in none (-1).
  int FindStepByPos(float pos) const;
  // True when a step has focus index `f`.
  bool HasFocus(int f) const;
  // The largest focus index a step can report.
  int LastFocus() const { return orbit ? paths - 1 : 6; }
  float LastEnd() const { return endPos.empty() ? 0.0f : endPos.back(); }
};

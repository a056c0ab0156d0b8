// The documented step patterns: per path three steps (3 s move, 6 s orbit, 0.1 s hold)
// in the orbit tour, fourteen (2 s move and 1 s hold per standard view) otherwise,
// then one closing step of 3 s or 2 s.
#include "TourShape.h"

#include <cmath>

TourShape TourShape::Of(int n, int mode, bool loop, bool highlight) {
  TourShape s;
  s.paths = n;
  s.orbit = mode == 1;
  s.loop = loop;
  s.highlight = highlight;
  std::vector<float> durations;
  for (int p = 0; p < n; ++p) {
    if (s.orbit) {
      durations.insert(durations.end(), {3.0f, 6.0f, 0.1f});
      s.focusIndex.insert(s.focusIndex.end(), {p, p, p});
    } else {
      for (int v = 0; v < 7; ++v) {
        durations.insert(durations.end(), {2.0f, 1.0f});
        s.focusIndex.insert(s.focusIndex.end(), {v, v});
      }
    }
  }
  durations.push_back(s.orbit ? 3.0f : 2.0f);
  s.focusIndex.push_back(0);
  s.total = s.orbit ? static_cast<float>(n) * 9.1f + 3.0f
                    : static_cast<float>(static_cast<double>(7 * n) * 3.0 + 2.0);
  float sum = 0;
  for (float d : durations) {
    sum += d / s.total;
    s.endPos.push_back(sum);
  }
  return s;
}

int TourShape::FindStepByPos(float pos) const {
  if (std::isnan(pos)) return -1;
  for (size_t i = 0; i < endPos.size(); ++i)
    if (endPos[i] > pos) return static_cast<int>(i);
  return -1;
}

bool TourShape::HasFocus(int f) const {
  for (size_t i = 0; i + 1 < focusIndex.size(); ++i)
    if (focusIndex[i] == f) return true;
  return false;
}

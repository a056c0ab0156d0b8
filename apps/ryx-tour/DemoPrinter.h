// The demo's human summary: the tour's elements, each change of focus and the end,
// then what the tour left behind. On a terminal a progress bar with the element in
// focus runs along (live with --realtime); elsewhere only the lines are printed.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Scene.h"
#include "TourRunner.h"

namespace ryxtour {

class DemoPrinter : public RunObserver {
 public:
  // `out` is not owned. `terminal`: draw the progress bar.
  DemoPrinter(const Scenario& scenario, std::FILE* out, bool terminal);

  void OnTourStarting(const Scene& scene) override;
  void OnTourStarted(double ms, long result) override;
  void OnNotify(double ms, Notification n, const float* pos, const int* focus) override;
  void OnFrame(double ms) override;
  void OnEnd(double ms, const Scene& scene, const RunTotals& totals) override;

  // The tour started, toured every element, ended, and gave back the scene and every
  // host object it took.
  bool Succeeded() const { return succeeded_; }

 private:
  std::string Label(int focus) const;
  void Line(const std::string& text);
  void DrawBar(double ms);
  void ClearBar();

  const Scenario& scenario_;
  std::FILE* out_;
  bool terminal_;
  std::vector<std::string> labels_;  // per focus index (the orbit tour: the path)
  std::vector<RepState> before_;     // the scene just before the tour start
  std::set<int> focused_;            // focus indices seen
  float pos_ = 0;
  int focus_ = -1;
  bool barShown_ = false;
  double lastBarMs_ = -1e9;
  bool started_ = false;
  bool succeeded_ = false;
};

}  // namespace ryxtour

// The demo's human summary: the tour's elements, each change of element and the end,
// then what the tour left behind. On a terminal a progress bar with the element in
// focus runs along (live with --realtime); elsewhere only the lines are printed.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run/Scene.h"
#include "run/TourRunner.h"

namespace ryxtour {

// Seconds of a whole tour, as the controller times it.
double TourSeconds(const TourDef& tour);

class DemoPrinter : public RunObserver {
 public:
  // `out` is not owned. `terminal`: draw the progress bar. `title` starts the first
  // line. The orbit tour's elements are called by the tour's labels when it has them,
  // else by the names on their paths.
  DemoPrinter(const Scenario& scenario, std::FILE* out, bool terminal,
              std::string title = "ryx-tour demo");

  void OnTourStarting(const Scene& scene) override;
  void OnTourStarted(double ms, long result) override;
  void OnNotify(double ms, Notification n, const float* pos, const int* focus) override;
  void OnFrame(double ms) override;
  void OnEnd(double ms, const Scene& scene, const RunTotals& totals) override;

  // The tour started, toured every element, ended, and gave back the scene and every
  // host object it took.
  bool Succeeded() const { return succeeded_; }

 private:
  std::string Label(int element) const;
  // The element in focus after notification `n`, which read `pos` and `focus`.
  int ElementAt(Notification n, const float* pos, const int* focus) const;
  void Line(const std::string& text);
  void DrawBar(double ms);
  void ClearBar();

  const Scenario& scenario_;
  std::FILE* out_;
  bool terminal_;
  std::string title_;
  std::vector<std::string> labels_;  // per element: the tour's label, or its path's names
  std::vector<RepState> before_;     // the scene just before the tour start
  std::set<int> toured_;             // elements seen in focus
  float pos_ = 0;
  int element_ = -1;
  bool barShown_ = false;
  double lastBarMs_ = -1e9;
  bool started_ = false;
  bool succeeded_ = false;
};

}  // namespace ryxtour

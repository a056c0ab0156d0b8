// The demo's human summary: the tour's elements, each change of element and the end,
// then what the tour left behind. On a terminal a progress line with the element in
// focus runs along (live with --realtime), cut to the terminal's width; elsewhere only
// the lines are printed.
#pragma once

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run/Scene.h"
#include "run/TourRunner.h"

namespace ryxtour {

// The tour's duration as the controller plays it: the ms of the first tour end of a
// run of `scenario` in virtual time, nothing drawn or traced; -1 when the tour does not
// end within the run (or the run is interrupted or cannot be made).
double PlayedTourMs(const Scenario& scenario, const std::atomic<int>* interrupt);

// Prints whether the run gave back the scene (each rep as in totals.sceneBefore) and
// the host objects it took ("Scene restored: …", "Host objects: …"); true when it did.
bool PrintGivenBack(std::FILE* out, const Scene& scene, const RunTotals& totals);

// The progress line: bar, per cent, tour time and `label`, in fewer than `columns`
// columns (the last one stays free so that the line never wraps): the bar narrows to
// 10 columns, then the label loses its start ("..." in its place: the end of a path
// names the element), then the line is cut.
std::string ProgressLine(float pos, double ms, const std::string& label, int columns);

class DemoPrinter : public RunObserver {
 public:
  // `out` is not owned. `terminal`: draw the progress bar. `title` starts the first
  // line. The orbit tour's elements are called by the tour's labels when it has them,
  // else by the names on their paths.
  DemoPrinter(const Scenario& scenario, std::FILE* out, bool terminal,
              std::string title = "ryx-tour demo");

  void OnTourStarting(const Scene& scene) override;
  void OnTourStarted(double ms, long result) override;
  void OnLayout(const TourLayout& layout) override { layout_ = &layout; }
  void OnNotify(double ms, Notification n, const float* pos, const int* focus) override;
  void OnFrame(double ms, const RyxVizViewer& viewer) override;
  void OnEnd(double ms, const Scene& scene, const RunTotals& totals) override;

  // The header gives the tour's duration (PlayedTourMs; < 0: unknown, not given).
  void SetTourMs(double ms) { tourMs_ = ms; }
  // The progress line only (`run --realtime`): no header, lines or summary (and
  // Succeeded() stays false).
  void SetProgressOnly() { progressOnly_ = true; }

  // The controller accepted the file's tour start.
  bool Started() const { return started_; }
  // The tour started, toured every element (or as many as it could before --until
  // ended it, RunTotals::endedAtUntil), ended, and gave back the scene and every host
  // object it took.
  bool Succeeded() const { return succeeded_; }
  // Why the lines could not be written (the reader of a pipe went away, a full disk),
  // or empty; once set on standard output, the run stops (Stopping).
  const std::string& WriteError() const { return writeError_; }
  bool Stopping() const override;

 private:
  std::string Label(int element) const;
  // The element in focus after notification `n`, which read `pos` and `focus`.
  int ElementAt(Notification n, const float* pos, const int* focus) const;
  void Line(const std::string& text);
  void Flush();  // records the first write error
  void DrawBar(double ms);
  void ClearBar();

  const Scenario& scenario_;
  std::FILE* out_;
  bool terminal_;
  std::string title_;
  double tourMs_ = -1;
  const TourLayout* layout_ = nullptr;  // the running tour's steps; null before the start
  bool progressOnly_ = false;
  std::vector<std::string> labels_;  // per element: the tour's label, or its path's names
  std::set<int> toured_;             // elements seen in focus
  float pos_ = 0;
  int element_ = -1;
  bool barShown_ = false;
  double lastBarMs_ = -1e9;
  bool started_ = false;
  bool succeeded_ = false;
  std::string writeError_;
};

}  // namespace ryxtour

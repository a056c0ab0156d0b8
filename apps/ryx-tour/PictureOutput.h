// The pictures of a run (`--png`, `--gif`, `--sheet`, `--size`, `--fps`, `--edges`;
// PictureOptionsCli.h adds them to a command): the request, and the run observer that
// hands each frame of the tour to the recorder (render/TourRecorder.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scenario.h"
#include "TourRecorder.h"
#include "TourRunner.h"

namespace ryxtour {

struct PictureRequest {
  render::PictureOptions options;
  std::string size;  // "WxH" as given; empty: the default
  bool Any() const { return options.Any(); }
};

// The labels of the tour's elements, "#1 assembly / bolt", one per path of the file's
// tour (a null path or element is "-").
std::vector<std::string> ElementLabels(const Scenario& scenario);

// Checks the request and opens the recorder (offscreen context, outputs): null with
// `error` (bad input: exit 2, before the tour starts). Progress goes to stderr when it
// is a terminal.
std::unique_ptr<render::TourRecorder> OpenRecorder(PictureRequest request, const Scenario& scenario,
                                                   std::string* error);

// Feeds the recorder from a run, and passes everything on to `inner` (may be null).
class PictureObserver : public RunObserver {
 public:
  PictureObserver(render::TourRecorder& recorder, const Scenario& scenario, RunObserver* inner);

  void OnTourStarting(const Scene& scene) override;
  void OnTourStarted(double ms, long result) override;
  void OnNotify(double ms, Notification n, const float* pos, const int* focus) override;
  void OnFrame(double ms) override;
  void OnEnd(double ms, const Scene& scene, const RunTotals& totals) override;

  // The first failure to write a picture, or empty.
  const std::string& Error() const { return error_; }

 private:
  render::TourRecorder& recorder_;
  RunObserver* inner_;
  const Scene* scene_ = nullptr;
  std::vector<std::string> labels_;
  bool orbitTour_;
  std::string error_;
};

}  // namespace ryxtour

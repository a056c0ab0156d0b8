// The pictures of a run (`--png`, `--gif`, `--video`, `--sheet`, `--size`, `--fps`,
// `--quality`, `--dither`, `--edges`;
// PictureOptionsCli.h adds them to a command): the request, and the run observer that
// hands each frame of the tour to the recorder (render/TourRecorder.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/TourRecorder.h"
#include "output/VideoWriter.h"
#include "run/TourRunner.h"
#include "run/TourSteps.h"
#include "scenario/Scenario.h"

namespace ryxtour {

struct PictureRequest {
  render::PictureOptions options;
  std::string size;       // "WxH" as given; empty: the default
  std::string videoPath;  // .mp4, .mkv or .webm (output/VideoWriter.h); empty: none
  int quality = kDefaultVideoQuality;  // the video's CRF
  bool Any() const { return options.Any() || !videoPath.empty(); }
};

// "640x480" (or "640X480") into its two numbers; false when it is not two whole
// numbers of at most nine digits each, nothing before, between or after them.
bool ParseSize(const std::string& text, int* width, int* height);

// The labels of the file's tour's elements, "#1 bolt", one per element as the
// controller counts them (its focus): each distinct path once, in the order of its
// first entry (ShortNames of their paths).
std::vector<std::string> ElementLabels(const Scenario& scenario);

// Names that tell elements apart, one per path (each path its names from the top
// down): the element's own name, after the nearest ancestor with a name of its own
// when the element's is one made up by the reader (assimp's "nodes[3]"), and as many
// more ancestors' names (made-up ones left out) as it takes to tell equal names apart.
std::vector<std::string> ShortNames(const std::vector<std::vector<std::string>>& paths);

// The sphere of `path`'s last element in the scene, placed by the bags above it (the
// sphere the tour frames, and the renderer's focus); false when a rep of it is gone or
// its sphere is unusable.
bool ElementSphere(const Scene& scene, const std::vector<int>& path, render::Sphere* sphere);

// Checks the request and opens the recorder (offscreen context, outputs, the video's
// encoder): null with `error` (bad input: exit 2, before the tour starts). Progress goes to stderr when it
// is a terminal.
std::unique_ptr<render::TourRecorder> OpenRecorder(PictureRequest request, const Scenario& scenario,
                                                   std::string* error);

// Feeds the recorder from a run: each frame, and the progress of the tour.
class PictureObserver : public RunObserver {
 public:
  PictureObserver(render::TourRecorder& recorder, const Scenario& scenario);

  // Draws the whole model, the sheet's first cell.
  void OnTourStarting(const Scene& scene) override;
  void OnNotify(double ms, Notification n, const float* pos, const int* focus) override;
  void OnStep(double, const TourStep& step) override { step_ = step; }
  // Frames of a viewer that is being destroyed are not drawn.
  void OnFrame(double ms, const RyxVizViewer& viewer) override;

  // The first failure to write a picture, or empty.
  const std::string& Error() const { return error_; }

 private:
  render::TourRecorder& recorder_;
  const Scenario& scenario_;
  const Scene* scene_ = nullptr;
  std::vector<std::string> labels_;
  bool orbitTour_;
  TourStep step_;  // the running step (no tour before the first)
  std::string error_;
};

// The pictures of one run, for any command that plays a tour:
//   RunPictures pictures;
//   if (!pictures.Open(request, scenario, &error)) return Say(error, kExitBadInput);
//   RunScenario(scenario, options, sink, pictures.Observers(inner), &error);
//   if (!pictures.Finish(&error)) return Failed(error);
class RunPictures {
 public:
  // Opens the recorder when `request` asks for pictures; false, with `error` set (the
  // line to print: bad input), when it cannot be carried out, before anything of the
  // tour happens.
  bool Open(const PictureRequest& request, const Scenario& scenario, std::string* error);
  // The observers to give the run: `inner` (unless null), then the picture observer
  // when pictures were asked for.
  std::vector<RunObserver*> Observers(RunObserver* inner);
  // Writes what is left; false, with `error` set (the line to print), when a picture
  // could not be written.
  bool Finish(std::string* error);
  // The files written ("DIR/frame-00000.png .. DIR/frame-00041.png" for frames).
  std::vector<std::string> Written() const;
  // Frames drawn (0 without pictures).
  long FramesDrawn() const;

 private:
  const Scenario* scenario_ = nullptr;
  std::unique_ptr<render::TourRecorder> recorder_;
  std::unique_ptr<PictureObserver> observer_;
};

}  // namespace ryxtour

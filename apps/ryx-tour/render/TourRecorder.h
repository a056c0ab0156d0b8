// Pictures of a tour as it plays: numbered PNG frames, an animated GIF, a video (or any
// other frame sink given) and a contact sheet, drawn offscreen from the viewer at each
// frame the tour draws. The GIF and the other sinks encode on threads of their own,
// fed through bounded queues, while the next frames are drawn.
//
// Frames are taken at the tour's own frames (each redraw request of the viewer, every
// 34 ms tick of the tour) and resampled to the chosen rate: output frame j shows the
// first tour frame drawn at or after j / fps seconds, so a pause shows as the frame
// held, and only frames that are output are drawn.
//
// The sheet holds, per element of the tour, the first frame of its framed view: the
// first frame, while that element is in focus, at which the camera's target is at
// rest (the same as at the frame before, with the same focus), that is the orbit's
// start in the orbit tour and the first standard view's hold in the standard-views
// tour. The element is the focus index in the orbit tour; in the standard-views tour
// (whose focus is the view) it is counted from the returns of the focus to view 0.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "FrameSink.h"
#include "GifWriter.h"
#include "Renderer.h"

class RyxVizViewer;

namespace ryxtour::render {

struct PictureOptions {
  std::string pngDir;     // numbered frames DIR/frame-00000.png...; empty: none
  std::string gifPath;    // animated GIF; empty: none
  std::string sheetPath;  // contact sheet PNG; empty: none
  int width = 640;
  int height = 480;
  double fps = 15;
  bool edges = false;  // every shaded rep with its edges
  GifSettings gif;     // how the GIF is made (dithering)
  bool Any() const { return !pngDir.empty() || !gifPath.empty() || !sheetPath.empty(); }
};

// A sink of the output frames made by the caller (a video), with the file it writes.
struct OutputSink {
  std::string path;
  std::unique_ptr<FrameSink> sink;
};

constexpr int kMaxPictureSide = 8192;
constexpr double kMaxFps = 120;

// Why `options` cannot be carried out, or empty when they can: a size or rate out of
// range, an output that cannot be written (the PNG directory is made when missing).
// Touches nothing that exists; a probe file it makes is removed again.
std::string CheckPictureOptions(const PictureOptions& options);

class TourRecorder {
 public:
  // Makes the offscreen context and renderer and opens the outputs. `labels` names
  // the tour's elements (the sheet's cells); `orbitTour` tells how to find them.
  // `progress`, when not null, gets a progress bar (not owned). `sinks` get the output
  // frames too, each on a thread of its own (taken over). Null with `error`.
  static std::unique_ptr<TourRecorder> Open(const PictureOptions& options,
                                            std::vector<std::string> labels, bool orbitTour,
                                            std::FILE* progress, std::string* error,
                                            std::vector<OutputSink> sinks = {});
  ~TourRecorder();
  TourRecorder(const TourRecorder&) = delete;
  TourRecorder& operator=(const TourRecorder&) = delete;

  // A frame the tour draws at `ms`, with the controller's focus index then (-1 for
  // none). False with `error` once an output cannot be written; later frames are
  // then ignored.
  bool OnFrame(const RyxVizViewer& viewer, double ms, int focus, std::string* error);
  // The tour's position (0 to 1) and the name of what is in focus, for the progress bar.
  void OnProgress(float pos, const std::string& focusLabel);
  // Waits for the encoders, writes what is left (the GIF's and the video's ends, the
  // sheet). False with `error`.
  bool Finish(std::string* error);

  long FramesWritten() const { return written_; }
  const std::vector<std::string>& Written() const { return files_; }

 private:
  TourRecorder() = default;
  bool Emit(std::shared_ptr<const Image> image, long copies, std::string* error);
  // Hands on the frames read back, oldest first, until `keep` reads are left pending.
  bool Deliver(int keep, std::string* error);
  // Redraws the progress bar, at most once every kBarRedrawSeconds of wall time.
  void DrawBar();
  void ClearBar();

  struct Gl;
  std::unique_ptr<Gl> gl_;
  PictureOptions options_;
  bool orbitTour_ = true;
  std::FILE* progress_ = nullptr;
  long nextOutput_ = 0;  // index of the next output frame
  long written_ = 0;     // output frames handed to the outputs
  // Frames drawn whose read-back is pending, oldest first: the output frames each
  // stands for and its sheet cell (-1: none).
  struct InFlight {
    long copies;
    int sheetCell;
  };
  std::deque<InFlight> inFlight_;
  bool failed_ = false;
  bool finished_ = false;
  std::vector<std::string> files_;  // what was written, for the report

  // Finding the elements' framed views.
  int lastFocus_ = -2;
  float lastTarget_[3] = {0, 0, 0};
  int element_ = -1;  // standard-views tour: element counted from the returns to view 0

  float pos_ = 0;
  std::string focusLabel_;
  double lastBarClock_ = -1;
  bool barShown_ = false;
};

}  // namespace ryxtour::render

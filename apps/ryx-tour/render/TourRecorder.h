// Pictures of a tour as it plays: numbered PNG frames, an animated GIF, a video (or any
// other frame sink given) and a contact sheet, drawn offscreen from the viewer at each
// frame the tour draws. The GIF and the other sinks encode on threads of their own,
// fed through bounded queues, while the next frames are drawn; the frames are drawn on
// one GL context or several side by side (FramePool.h), and handed on in order.
//
// Frames are taken at the tour's own frames (each redraw request of the viewer, every
// 34 ms tick of the tour) and resampled to the chosen rate: output frame j shows the
// first tour frame drawn at or after j / fps seconds, so a pause shows as the frame
// held, and only frames that are output are drawn.
//
// The sheet starts with the whole model as the tour finds it (drawn just before the
// tour starts, before any ghosting), then holds, per element of the tour, the first
// frame of its framed view: the first frame at which the tour's own step says the
// element is framed (TourMoment) and the camera's target is at rest (the same as at
// the frame before): the orbit's start in the orbit tour, the first hold of a standard
// view in the standard-views tour (or, with `sheetAllViews`, one cell per element and
// view). After a seek, an element whose framed view was passed by is "not framed".
// With the sheet alone, only the frames it keeps are drawn.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "render/FrameSink.h"
#include "render/GifWriter.h"
#include "render/Renderer.h"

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
  // The standard-views tour: one sheet cell per element and view, not per element.
  bool sheetAllViews = false;
  // GL contexts drawing frames side by side (FramePool.h); 0: as many as the cores
  // call for (FramePool::DefaultContexts). The pictures are the same whatever the count.
  int contexts = 0;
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

// Where the tour stands at a frame, as its step table says.
struct TourMoment {
  int element = -1;     // the element shown (0 to the label count − 1); -1: none
  int view = -1;        // the standard view (0 to 6) in the standard-views tour, else -1
  bool framed = false;  // the element is framed: its orbit or hold, a view's hold
  const Sphere* focus = nullptr;  // the element's sphere in the scene, or null (not owned)
};

class TourRecorder {
 public:
  // Makes the offscreen context and renderer and opens the outputs. `labels` names
  // the sheet's cells after the whole model's: one per element, or, in the
  // standard-views tour with `sheetAllViews`, seven per element (its views in order);
  // `orbitTour` tells which tour it is. `progress`, when not null, gets a progress bar
  // (not owned). `sinks` get the output frames too, each on a thread of its own (taken
  // over). Null with `error`.
  static std::unique_ptr<TourRecorder> Open(const PictureOptions& options,
                                            std::vector<std::string> labels, bool orbitTour,
                                            std::FILE* progress, std::string* error,
                                            std::vector<OutputSink> sinks = {});
  ~TourRecorder();
  TourRecorder(const TourRecorder&) = delete;
  TourRecorder& operator=(const TourRecorder&) = delete;

  // The viewer just before the tour starts: the sheet's first cell, the whole model.
  // False with `error` when it cannot be drawn.
  bool OnTourStarting(const RyxVizViewer& viewer, std::string* error);
  // A frame the tour draws at `ms`, and where the tour stands then. False with
  // `error` once an output cannot be written; later frames are then ignored.
  bool OnFrame(const RyxVizViewer& viewer, double ms, const TourMoment& moment,
               std::string* error);
  // The tour's position (0 to 1) and the name of what is in focus, for the progress bar.
  void OnProgress(float pos, const std::string& focusLabel);
  // Waits for the encoders, writes what is left (the GIF's and the video's ends, the
  // sheet). False with `error`.
  bool Finish(std::string* error);

  long FramesWritten() const { return written_; }
  // Frames drawn (for the sheet, the files, or both).
  long FramesDrawn() const;
  const std::vector<std::string>& Written() const { return files_; }

 private:
  TourRecorder() = default;
  bool Emit(std::shared_ptr<const Image> image, long copies, std::string* error);
  // Hands on the frames drawn, oldest first: waits until at most `keep` are left
  // pending, then hands on those drawn already.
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

  // Finding the elements' framed views: the target at the frame before.
  bool hadTarget_ = false;
  float lastTarget_[3] = {0, 0, 0};
  int cellsPerElement_ = 1;

  float pos_ = 0;
  std::string focusLabel_;
  double lastBarClock_ = -1;
  bool barShown_ = false;
};

}  // namespace ryxtour::render

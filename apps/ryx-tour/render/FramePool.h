// Frames drawn side by side: worker threads, each with an offscreen GL context and a
// renderer of its own (GlContext.h, Renderer.h), draw the frames they are given and
// read them back, and the frames are taken back in the order they were given. A
// frame's scene is a snapshot (CaptureFrame), so it is drawn after the tour has moved
// on; every context draws the same pixels for the same scene, so the pictures are
// those one context would draw.
//
// A context draws in part on its own thread (vertex work and binning) and in part on
// the GL's rasteriser threads, so one context alone leaves cores idle while it bins or
// waits for its read-back; two or more keep them busy. A worker also reads its frame
// back while it draws the next one it was given (Renderer::StartRead). The contexts
// draw at once, taking turns only for the GL calls that look through the other
// contexts' work (GlTurns.h).
//
// Memory: each context holds the meshes it has drawn; frames given and not yet taken
// hold their scene or their picture. The caller bounds them (Submit does not wait).
// Every worker is joined by the destructor, on every path.
#pragma once

#include <memory>
#include <string>

#include "render/Image.h"
#include "render/Renderer.h"

namespace ryxtour::render {

class FramePool {
 public:
  // `contexts` workers (at least 1), their renderers made with `settings`; null with
  // `error` when a context or renderer cannot be made (every worker started is joined).
  static std::unique_ptr<FramePool> Create(int contexts, const RenderSettings& settings,
                                           std::string* error);
  // Stops the workers and joins them; frames not taken are dropped.
  ~FramePool();
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;

  // The number of workers this machine's cores call for: a context for every four
  // cores (or part of four) this process may run on, at least 2 where it may run on
  // two or more, at most 4.
  static int DefaultContexts();

  int Contexts() const;
  // The largest side every context can draw; the first context's GL renderer's name.
  int MaxSize() const;
  const std::string& RendererName() const;

  // Gives `frame`, to be drawn at `width` × `height`, to the next free worker.
  void Submit(FrameScene frame, int width, int height);
  // Frames given and not taken yet.
  int Pending() const;

  enum class Taken {
    kFrame,     // `image` is the oldest frame given
    kNotReady,  // it is not drawn yet (only without `wait`)
    kFailed,    // it could not be drawn: `error` says why
    kNone       // no frame is pending
  };
  // The oldest frame given and not yet taken; with `wait`, waits until it is drawn.
  Taken TakeOldest(bool wait, Image* image, std::string* error);

  // Frames drawn so far, by every worker.
  long FramesDrawn() const;

 private:
  FramePool() = default;
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

}  // namespace ryxtour::render

// The framebuffers a renderer draws a frame into, made at the frame's size and kept
// while the size holds: the multisampled picture, the ghosts' layer, the coverage mask
// of the parts in focus, and the single-sampled picture the frame is resolved into
// (read back or presented from there). Used on the renderer's context only.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace ryxtour::render {

struct RenderTargets {
  // The multisampled picture and its depth.
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  // The ghosts' layer, one sample a pixel: the nearest ghost surface of each pixel
  // with the ghosts' edges over it (premultiplied colours), and its depth.
  GLuint ghostFbo = 0, ghostColor = 0, ghostDepth = 0;
  // The resolved picture.
  GLuint fbo = 0, color = 0;
  // The coverage of the parts in focus, single-sampled, for their outline.
  GLuint maskFbo = 0, maskTexture = 0;
  int width = 0, height = 0, samples = 0;

  // Makes the targets at `w` × `h` with up to `wantedSamples` samples (what the GL
  // implementation allows), unless they have that size already. False with `error`
  // (and no targets) when the GL cannot make them.
  bool Make(int w, int h, int wantedSamples, std::string* error);
  // Whether the targets are made at `w` × `h` (Make would do nothing).
  bool Fit(int w, int h) const { return w == width && h == height && msFbo != 0; }
  void Free();
};

}  // namespace ryxtour::render

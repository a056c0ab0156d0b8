// The ghosts' passes of a frame (FrameDraw.h): the nearest ghost surface of each pixel
// and the ghosts' edges into a layer of one sample a pixel, blended over the picture.

#include <algorithm>

#include "render/FrameDraw.h"

namespace ryxtour::render {
namespace {

// A ghost's edges: its opacity times this (faint, but its shape reads).
constexpr float kGhostEdgeStrength = 4.0f;

}  // namespace

// Ghosts: only the nearest ghost surface of each pixel is blended, so that the
// layers of a ghosted assembly do not add up to fog. They are faint, so they are
// drawn at one sample a pixel into a layer of their own (a quarter of the samples at
// 4x multisampling; the steps along a ghost's border are too faint to see), over
// the depth of what is drawn already: the nearest ghost surface of each pixel wins
// the depth test and replaces what the layer held, its colour premultiplied by its
// opacity.
void FrameDraw::GhostSurfaces() {
  turn_.Exclusive();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, targets_.msFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets_.ghostFbo);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  turn_.Shared();
  glBindFramebuffer(GL_FRAMEBUFFER, targets_.ghostFbo);
  const float none[4] = {0, 0, 0, 0};
  glClearBufferfv(GL_COLOR, 0, none);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ZERO, GL_ONE, GL_ZERO);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  for (std::size_t i : ghosts_)
    if (items_[i].look.style != DrawStyle::EdgesOnly) Surface(items_[i], GL_BACK);
  glDepthMask(GL_FALSE);
}

// The ghosts' own edges, drawn faintly over the layer where no nearer surface hides
// them, so that the ghosted shapes still read. Plain lines: at their faintness the
// steps of the layer's single sample hardly show, and smooth ones cost llvmpipe
// several times as much (on the engine about as much as the ghost surfaces' pass).
void FrameDraw::GhostEdges() {
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthFunc(GL_LEQUAL);
  for (std::size_t i : ghosts_) {
    const Look& look = items_[i].look;
    const float color[4] = {look.diffuse[0], look.diffuse[1], look.diffuse[2],
                            std::min(1.0f, look.opacity * kGhostEdgeStrength)};
    if (look.style == DrawStyle::EdgesOnly)
      StyleEdges(items_[i]);
    else
      Lines(items_[i], color);
  }
}

// The layer blended over the picture (every sample of a pixel alike).
void FrameDraw::GhostComposite() {
  glBindFramebuffer(GL_FRAMEBUFFER, targets_.msFbo);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(shaders_.ghostComposite);
  FullScreenTriangle(targets_.ghostColor);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace ryxtour::render

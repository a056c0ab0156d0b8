// The outline of the parts in focus amid ghosts (FrameDraw.h): their coverage into a
// single-sampled mask, then an amber outline around it on top of everything, drawn only
// in the box on screen around them.

#include <algorithm>
#include <cmath>

#include "render/DrawMatrices.h"
#include "render/FrameDraw.h"

namespace ryxtour::render {
namespace {

// Amber, against white parts, the ghosts' white and the dark background alike.
constexpr float kOutlineColor[4] = {1.0f, 0.62f, 0.05f, 1.0f};

}  // namespace

// The coverage of the parts in focus, flat, into the single-sampled mask.
void FrameDraw::FocusMask() {
  turn_.Shared();
  glBindFramebuffer(GL_FRAMEBUFFER, targets_.maskFbo);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(shaders_.mask);
  glUniformMatrix4fv(shaders_.maskProjection, 1, GL_FALSE, projection_.data());
  for (std::size_t i : focus_) {
    const Geometry& geo = GeometryOf(items_[i]);
    if (geo.triangleIndices == 0) continue;
    const std::array<float, 16> mv = ToFloat(Multiply(view_.view, items_[i].model));
    glUniformMatrix4fv(shaders_.maskModelView, 1, GL_FALSE, mv.data());
    glBindVertexArray(geo.vao);
    glDrawElements(GL_TRIANGLES, geo.triangleIndices, GL_UNSIGNED_INT, nullptr);
  }
}

// The box on screen of the focus's spheres, `margin` pixels wider, in GL's window
// coordinates (x0, y0, x1, y1; rows from the bottom); the whole picture when a
// sphere reaches behind the eye.
std::array<int, 4> FrameDraw::FocusBox(int margin) const {
  double box[4] = {1e300, 1e300, -1e300, -1e300};  // x0, y0, x1, y1 in pixels, y down
  for (std::size_t i : focus_) {
    const DrawItem& item = items_[i];
    for (int corner = 0; corner < 8; ++corner) {
      const std::array<double, 3> p = {item.center[0] + (corner & 1 ? item.radius : -item.radius),
                                       item.center[1] + (corner & 2 ? item.radius : -item.radius),
                                       item.center[2] + (corner & 4 ? item.radius : -item.radius)};
      double x = 0, y = 0;
      if (!ProjectToPixel(view_, width_, height_, p, &x, &y) || !std::isfinite(x) ||
          !std::isfinite(y))
        return {0, 0, width_, height_};
      box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
      box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
    }
  }
  const auto down = [](double v) { return static_cast<int>(std::floor(std::max(v, -1e9))); };
  const auto up = [](double v) { return static_cast<int>(std::ceil(std::min(v, 1e9))); };
  // Pixel rows count down from the top; GL's from the bottom.
  return {std::max(0, down(box[0]) - margin), std::max(0, height_ - up(box[3]) - margin),
          std::min(width_, up(box[2]) + margin),
          std::min(height_, height_ - down(box[1]) + margin)};
}

// The parts in focus amid ghosts get an outline on top of everything (1 pixel wide up
// to 360 rows, 2 from there on, and so on); its pass runs only around them.
void FrameDraw::FocusOutline() {
  FocusMask();
  glBindFramebuffer(GL_FRAMEBUFFER, targets_.msFbo);
  const int outlineWidth = std::max(1, (height_ + 120) / 240);
  const std::array<int, 4> box = FocusBox(outlineWidth + 2);
  if (box[2] > box[0] && box[3] > box[1]) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(box[0], box[1], box[2] - box[0], box[3] - box[1]);
    glUseProgram(shaders_.outline);
    glUniform4fv(shaders_.outlineColor, 1, kOutlineColor);
    glUniform1i(shaders_.outlineWidth, outlineWidth);
    FullScreenTriangle(targets_.maskTexture);
    glDisable(GL_SCISSOR_TEST);
  }
  glEnable(GL_DEPTH_TEST);
}

}  // namespace ryxtour::render

#include "render/FrameDraw.h"

#include <algorithm>

#include "render/DrawMatrices.h"

namespace ryxtour::render {
namespace {

constexpr float kEdgeDarkening = 0.25f;

// Which faces of `geo` to leave out: the back faces of a single-sided mesh always,
// the front or back faces when asked (`cull`, GL_FRONT or GL_BACK; 0 none); `det`
// is the determinant of the model-view matrix (negative: the winding flips).
void SetCulling(const Geometry& geo, GLenum cull, double det) {
  if (cull == 0 && geo.singleSided) cull = GL_BACK;
  if (cull == GL_FRONT && geo.singleSided) cull = GL_FRONT_AND_BACK;
  if (cull != 0) {
    glEnable(GL_CULL_FACE);
    glCullFace(cull);
    glFrontFace(det < 0 ? GL_CW : GL_CCW);
  } else {
    glDisable(GL_CULL_FACE);
  }
}

}  // namespace

FrameDraw::FrameDraw(const ShaderSet& shaders, const FixedShapes& shapes, MeshCache& meshes,
                     const RenderTargets& targets, const RenderSettings& settings,
                     const FrameScene& frame, int width, int height, GlTurn& turn)
    : shaders_(shaders),
      shapes_(shapes),
      meshes_(meshes),
      targets_(targets),
      settings_(settings),
      turn_(turn),
      view_(frame.matrices),
      items_(frame.list.items),
      projection_(ToFloat(frame.matrices.projection)),
      width_(width),
      height_(height) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Look& look = items_[i].look;
    if (look.seeThrough && look.opacity < 1.0f)
      ghosts_.push_back(i);
    else if (look.opacity < 1.0f)
      translucent_.push_back(i);
    else
      opaque_.push_back(i);
  }
  // The parts in focus: the solid ones amid ghosts.
  if (!ghosts_.empty())
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (!items_[i].look.seeThrough) focus_.push_back(i);
}

void FrameDraw::Run() {
  turn_.Shared();
  Clear();
  OpaqueSurfaces();
  Background();
  TranslucentSurfaces();
  if (!ghosts_.empty()) {
    GhostSurfaces();
    GhostEdges();
    GhostComposite();
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (!focus_.empty()) FocusOutline();
  Resolve();
}

// The radius of a sphere on screen, in pixels.
double FrameDraw::ScreenRadius(const DrawItem& item) const {
  if (!view_.perspective) return item.radius / view_.halfHeight * height_ / 2;
  const double depth = ViewDepth(view_, item.center);
  if (depth <= item.radius) return 1e9;  // the eye is inside or next to it
  return item.radius / (depth * view_.tanHalfHeight) * height_ / 2;
}

const Geometry& FrameDraw::GeometryOf(const DrawItem& item) {
  if (item.mesh != nullptr) return meshes_.Of(item.mesh);
  return ScreenRadius(item) < FixedShapes::kCoarseSpherePixels ? shapes_.coarseSphere
                                                               : shapes_.sphere;
}

void FrameDraw::Surface(const DrawItem& item, GLenum cull) {
  const Geometry& geo = GeometryOf(item);
  if (geo.triangleIndices == 0) return;
  const Mat4 modelView = Multiply(view_.view, item.model);
  double det = 0;
  const std::array<float, 9> normal = NormalMatrix(modelView, &det);
  SetCulling(geo, cull, det);
  const std::array<float, 16> mv = ToFloat(modelView);
  const bool textured = geo.texture != 0 && item.look.ownTexture;
  if (textured)
    turn_.Exclusive();
  else
    turn_.Shared();
  const SurfaceProgram& u = textured ? shaders_.textured : shaders_.plain;
  glUseProgram(u.program);
  glUniformMatrix4fv(u.modelView, 1, GL_FALSE, mv.data());
  glUniformMatrix4fv(u.projection, 1, GL_FALSE, projection_.data());
  glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, normal.data());
  glUniform3fv(u.ambient, 1, item.look.ambient.data());
  glUniform3fv(u.diffuse, 1, item.look.diffuse.data());
  glUniform3fv(u.specular, 1, item.look.specular.data());
  glUniform1f(u.opacity, item.look.opacity);
  glUniform1i(u.seeThrough, item.look.seeThrough ? 1 : 0);
  glUniform1i(u.perspective, view_.perspective ? 1 : 0);
  if (textured) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, geo.texture);
  }
  glBindVertexArray(geo.vao);
  glDrawElements(GL_TRIANGLES, geo.triangleIndices, GL_UNSIGNED_INT, nullptr);
}

// The item's edge lines (a sphere's: its silhouette circle) in `color`.
void FrameDraw::Lines(const DrawItem& item, const float color[4]) {
  const Geometry* geo = &shapes_.circle;
  Mat4 model;
  if (item.mesh != nullptr) {
    geo = &meshes_.Of(item.mesh);
    model = item.model;
  } else {
    model = SilhouetteModel(item, view_);
  }
  if (geo->lineIndices == 0) return;
  const std::array<float, 16> mv = ToFloat(Multiply(view_.view, model));
  turn_.Shared();
  glDisable(GL_CULL_FACE);
  glUseProgram(shaders_.line);
  glUniformMatrix4fv(shaders_.lineModelView, 1, GL_FALSE, mv.data());
  glUniformMatrix4fv(shaders_.lineProjection, 1, GL_FALSE, projection_.data());
  glUniform4fv(shaders_.lineColor, 1, color);
  glBindVertexArray(geo->lineVao);
  glDrawElements(GL_LINES, geo->lineIndices, GL_UNSIGNED_INT, nullptr);
}

// The edges its style asks for: dark over shaded surfaces, in its colour alone.
void FrameDraw::StyleEdges(const DrawItem& item) {
  if (item.look.style == DrawStyle::Shaded) return;
  const float k = item.look.style == DrawStyle::EdgesOnly ? 1.0f : kEdgeDarkening;
  const float color[4] = {item.look.diffuse[0] * k, item.look.diffuse[1] * k,
                          item.look.diffuse[2] * k, item.look.opacity};
  Lines(item, color);
}

// One triangle over the whole target (its vertex shader places it), in the program
// in use, reading `texture` (none when 0).
void FrameDraw::FullScreenTriangle(GLuint texture) {
  if (texture != 0)
    turn_.Exclusive();
  else
    turn_.Shared();
  if (texture != 0) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  glBindVertexArray(shapes_.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  if (texture != 0) glBindTexture(GL_TEXTURE_2D, 0);
}

void FrameDraw::Clear() {
  glBindFramebuffer(GL_FRAMEBUFFER, targets_.msFbo);
  glViewport(0, 0, width_, height_);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearDepth(1.0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
}

// Opaque surfaces, pushed back a little so that edges drawn on them win the depth
// test; then their edges. Leaves the polygon offset on.
void FrameDraw::OpaqueSurfaces() {
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  for (std::size_t i : opaque_)
    if (items_[i].look.style != DrawStyle::EdgesOnly) Surface(items_[i], 0);
  for (std::size_t i : opaque_)
    StyleEdges(items_[i]);
}

// The background where no opaque surface is. Leaves depth writes off.
void FrameDraw::Background() {
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glUseProgram(shaders_.background);
  glUniform3fv(shaders_.backgroundTop, 1, settings_.backgroundTop.data());
  glUniform3fv(shaders_.backgroundBottom, 1, settings_.backgroundBottom.data());
  FullScreenTriangle();
}

// Translucent parts, farthest first, without writing depth, each its back faces
// first (unless single-sided), then its front faces. Leaves blending on.
void FrameDraw::TranslucentSurfaces() {
  std::vector<double> depth(items_.size());
  for (std::size_t i : translucent_)
    depth[i] = ViewDepth(view_, items_[i].center);
  std::stable_sort(translucent_.begin(), translucent_.end(),
                   [&](std::size_t a, std::size_t b) { return depth[a] > depth[b]; });
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // A see-through copy that coincides with a solid part (the leaf in focus and its
  // ghost in the scene) stays behind it rather than fighting it for the depth.
  glPolygonOffset(2.0f, 16.0f);
  for (std::size_t i : translucent_) {
    const DrawItem& item = items_[i];
    if (item.look.style != DrawStyle::EdgesOnly) {
      Surface(item, GL_FRONT);  // back faces
      Surface(item, GL_BACK);   // front faces
    }
    StyleEdges(item);
  }
}

// The GL state back to its defaults, the picture resolved into the single-sampled
// target.
void FrameDraw::Resolve() {
  turn_.Exclusive();
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, targets_.msFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets_.fbo);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace ryxtour::render

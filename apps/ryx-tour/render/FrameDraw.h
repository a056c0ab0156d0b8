// One frame drawn pass by pass into the renderer's multisampled target, then resolved
// (Renderer.h says what each pass shows and in what order). Each pass sets the GL
// state it needs; the items are sorted once into what each pass draws. Every GL call
// is made during the caller's turn (GlTurns.h): shared for plain draws, exclusive
// around each call that samples a texture or blits. The scene's passes are in
// FrameDraw.cpp, the ghosts' in GhostPasses.cpp, the outline of the parts in focus in
// FocusOutline.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "render/GlTurns.h"
#include "render/GpuGeometry.h"
#include "render/MeshCache.h"
#include "render/RenderTargets.h"
#include "render/Renderer.h"
#include "render/ShaderSet.h"

namespace ryxtour::render {

class FrameDraw {
 public:
  // Everything is the renderer's and outlives the draw; `targets` are made at
  // `width` × `height` already and `meshes` holds every mesh of the frame; `turn` is
  // the calling thread's, changed by the passes as they need.
  FrameDraw(const ShaderSet& shaders, const FixedShapes& shapes, MeshCache& meshes,
            const RenderTargets& targets, const RenderSettings& settings, const FrameScene& frame,
            int width, int height, GlTurn& turn);
  void Run();

 private:
  // The scene (FrameDraw.cpp).
  double ScreenRadius(const DrawItem& item) const;
  const Geometry& GeometryOf(const DrawItem& item);
  void Surface(const DrawItem& item, GLenum cull);
  void Lines(const DrawItem& item, const float color[4]);
  void StyleEdges(const DrawItem& item);
  void FullScreenTriangle(GLuint texture = 0);
  void Clear();
  void OpaqueSurfaces();
  void Background();
  void TranslucentSurfaces();
  void Resolve();
  // The ghosts (GhostPasses.cpp).
  void GhostSurfaces();
  void GhostEdges();
  void GhostComposite();
  // The parts in focus amid ghosts (FocusOutline.cpp).
  void FocusMask();
  std::array<int, 4> FocusBox(int margin) const;
  void FocusOutline();

  const ShaderSet& shaders_;
  const FixedShapes& shapes_;
  MeshCache& meshes_;
  const RenderTargets& targets_;
  const RenderSettings& settings_;
  GlTurn& turn_;
  const ViewProjection& view_;
  const std::vector<DrawItem>& items_;
  const std::array<float, 16> projection_;
  const int width_, height_;
  // Indices into items_: what each pass draws.
  std::vector<std::size_t> opaque_, translucent_, ghosts_, focus_;
};

}  // namespace ryxtour::render

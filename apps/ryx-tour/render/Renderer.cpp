/*
 * Captures what a viewer shows as a FrameScene and draws such scenes on the GPU. Create sets up
 * the shaders and shapes and finds the size limit that Draw later checks against. Draw first
 * brings the targets and cached meshes up to date, then leaves the passes to FrameDraw. GL work
 * here happens while a GlTurn is held, exclusive wherever objects are made or deleted.
 */
#include "render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "RyxVizViewer.h"
#include "render/FrameDraw.h"
#include "render/GlTurns.h"
#include "render/RendererGpu.h"

namespace ryxtour::render {

FrameScene CaptureFrame(const RyxVizViewer& viewer, int width, int height,
                        const RenderSettings& settings, const Sphere* focus) {
  FrameScene frame;
  const Ryx3DViewpoint& viewpoint = viewer.GetMain3DViewpoint();
  // Collected before the matrices, which need the centre and radius of the list.
  frame.list = CollectDrawList(viewpoint, settings.edgesEverywhere);
  ViewerShape shape;
  viewer.GetGraphicSize(&shape.width, &shape.height);
  shape.pixelAspect = viewer.GetSupport()->GetPixelAspect();
  frame.matrices = MakeViewProjection(viewpoint, shape, width, height, frame.list.center,
                                      frame.list.radius, focus);
  return frame;
}

std::unique_ptr<Renderer> Renderer::Create(const RenderSettings& settings, std::string* error) {
  std::unique_ptr<Renderer> r(new Renderer());
  // After `r`: the turn ends before a renderer that failed is dropped (which takes one).
  GlTurn turn;
  turn.Exclusive();
  r->settings_ = settings;
  r->gpu_ = std::make_unique<Gpu>();
  Gpu& g = *r->gpu_;
  // epoxy gives the version as ten times the major number plus the minor, so 33 is OpenGL 3.3.
  if (epoxy_gl_version() < 33) {
    *error = "the OpenGL context is older than 3.3";
    return nullptr;
  }
  if (!g.shaders.Make(error)) return nullptr;
  g.shapes.Make();
  GLint renderbuffer = 0, viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  // The tightest limit holds for both sides: a renderbuffer limit of 16384 with viewport limits of
  // 16384 and 8192 gives 8192.
  r->maxSize_ = std::min({static_cast<int>(renderbuffer), static_cast<int>(viewport[0]),
                          static_cast<int>(viewport[1])});
  if (glGetError() != GL_NO_ERROR) {
    *error = "the OpenGL context failed to set up the renderer";
    return nullptr;
  }
  return r;
}

Renderer::~Renderer() {
  GlTurn turn;
  turn.Exclusive();
  // Released by hand while the turn is held; left to the member's own destructor, the GL objects
  // would be deleted after the turn had ended.
  gpu_.reset();
}

void Renderer::Finish() const {
  GlTurn turn;
  turn.Shared();
  glFinish();
}

std::size_t Renderer::CachedMeshCount() const {
  return gpu_->meshes.Size();
}

bool Renderer::Draw(const FrameScene& frame, int width, int height, std::string* error) {
  Gpu& g = *gpu_;
  if (width <= 0 || height <= 0 || width > maxSize_ || height > maxSize_) {
    *error = "a frame of " + std::to_string(width) + "x" + std::to_string(height) +
             " pixels cannot be drawn (1 to " + std::to_string(maxSize_) + " per side)";
    return false;
  }
  // Making the targets, freeing the meshes that have ended and uploading the new ones
  // fill and delete GL objects: an exclusive turn, taken only when there is such work.
  GlTurn turn;
  // The search stops at the first reason found. A frame of unchanged size whose meshes are all
  // cached, with none expired, finds no reason and skips the exclusive turn.
  bool objects = !g.targets.Fit(width, height) || g.meshes.AnyExpired();
  for (std::size_t i = 0; i < frame.list.items.size() && !objects; ++i)
    objects = frame.list.items[i].mesh != nullptr && g.meshes.Lacks(frame.list.items[i].mesh);
  if (objects) {
    turn.Exclusive();
    // On failure the frame is not counted and the mesh cache is left as it was.
    if (!g.targets.Make(width, height, settings_.samples, error)) return false;
    g.meshes.ForgetExpired();
    // Uploads every missing mesh now, during the exclusive turn, so that the drawing below finds
    // them all in the cache.
    for (const DrawItem& item : frame.list.items)
      if (item.mesh != nullptr) g.meshes.Of(item.mesh);
  }
  ++framesDrawn_;
  FrameDraw(g.shaders, g.shapes, g.meshes, g.targets, settings_, frame, width, height, turn).Run();
  if (glGetError() == GL_OUT_OF_MEMORY) {
    *error = "the GL implementation ran out of memory drawing the frame";
    return false;
  }
  return true;
}

}  // namespace ryxtour::render

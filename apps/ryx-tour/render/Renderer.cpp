#include "render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "RyxVizViewer.h"
#include "render/FrameDraw.h"
#include "render/RendererGpu.h"

namespace ryxtour::render {

FrameScene CaptureFrame(const RyxVizViewer& viewer, int width, int height,
                        const RenderSettings& settings, const Sphere* focus) {
  FrameScene frame;
  const Ryx3DViewpoint& viewpoint = viewer.GetMain3DViewpoint();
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
  r->settings_ = settings;
  r->gpu_ = std::make_unique<Gpu>();
  Gpu& g = *r->gpu_;
  if (epoxy_gl_version() < 33) {
    *error = "the OpenGL context is older than 3.3";
    return nullptr;
  }
  if (!g.shaders.Make(error)) return nullptr;
  g.shapes.Make();
  GLint renderbuffer = 0, viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  r->maxSize_ = std::min({static_cast<int>(renderbuffer), static_cast<int>(viewport[0]),
                          static_cast<int>(viewport[1])});
  if (glGetError() != GL_NO_ERROR) {
    *error = "the OpenGL context failed to set up the renderer";
    return nullptr;
  }
  return r;
}

Renderer::~Renderer() = default;

void Renderer::Finish() const {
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
  if (!g.targets.Make(width, height, settings_.samples, error)) return false;
  g.meshes.ForgetExpired();
  ++framesDrawn_;
  FrameDraw(g.shaders, g.shapes, g.meshes, g.targets, settings_, frame, width, height).Run();
  if (glGetError() == GL_OUT_OF_MEMORY) {
    *error = "the GL implementation ran out of memory drawing the frame";
    return false;
  }
  return true;
}

}  // namespace ryxtour::render

// An offscreen OpenGL 3.3 core context through EGL: Mesa's surfaceless platform
// (llvmpipe when there is no GPU, the GPU's driver when there is one), or the first
// EGL device where a driver offers no surfaceless platform; no window system either
// way. Drawing goes to framebuffer objects (Renderer.h).
#pragma once

#include <memory>
#include <string>

namespace ryxtour::render {

class GlContext {
 public:
  // A new context, made current on the calling thread (threads may make contexts at
  // once: each is made, and dropped, during an exclusive turn, GlTurns.h); null with
  // `error` saying why (no EGL display, no OpenGL 3.3 core). The EGL display is
  // initialised once and kept for the life of the process: terminating it would
  // unload the driver, which the next context would load again.
  static std::unique_ptr<GlContext> Create(std::string* error);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // Makes the context current on the calling thread.
  bool MakeCurrent() const;
  // "llvmpipe (LLVM 15.0.6, 256 bits)" and the like.
  std::string RendererName() const;

 private:
  GlContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace ryxtour::render

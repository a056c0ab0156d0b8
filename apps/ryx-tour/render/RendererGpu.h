// What a Renderer holds on its context (private to the renderer's files): its
// programs, fixed shapes, the meshes drawn, the framebuffers of a frame and the
// pixel-buffer objects of the pipelined read-back. Freed with the renderer, while its
// context is current, during an exclusive turn (GlTurns.h).
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "render/GpuGeometry.h"
#include "render/MeshCache.h"
#include "render/RenderTargets.h"
#include "render/Renderer.h"
#include "render/ShaderSet.h"

namespace ryxtour::render {

struct Renderer::Gpu {
  ShaderSet shaders;
  FixedShapes shapes;
  MeshCache meshes;
  RenderTargets targets;
  // Pixel-buffer objects of the pipelined read-back, used in turn; `reads` holds the
  // pending ones, oldest first, with the size each was read at and the fence that
  // tells when the GL has copied it (null when none could be made).
  GLuint pixelBuffers[kReadsInFlight] = {};
  struct PendingRead {
    int buffer, width, height;
    GLsync done;
  };
  std::vector<PendingRead> reads;
  int nextBuffer = 0;

  ~Gpu() {
    for (const PendingRead& read : reads)
      if (read.done != nullptr) glDeleteSync(read.done);
    meshes.Free();
    shapes.Free();
    targets.Free();
    if (pixelBuffers[0] != 0) glDeleteBuffers(kReadsInFlight, pixelBuffers);
    shaders.Free();
  }
};

}  // namespace ryxtour::render

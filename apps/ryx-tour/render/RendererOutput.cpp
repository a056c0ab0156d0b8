// The drawn picture out of the renderer (Renderer.h): read back at once or through
// pixel-buffer objects in a pipeline, or copied to a window's framebuffer. Each reads
// or blits the resolved picture, so each takes an exclusive turn (GlTurns.h); waiting
// for a pipelined read to be copied takes none, so that other contexts draw meanwhile.

#include <epoxy/gl.h>

#include <algorithm>

#include "render/GlTurns.h"
#include "render/Renderer.h"
#include "render/RendererGpu.h"

namespace ryxtour::render {

Image Renderer::Read() const {
  const RenderTargets& t = gpu_->targets;
  Image image(t.width, t.height);
  if (t.fbo == 0) return image;
  GlTurn turn;
  turn.Exclusive();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> rows(image.rgba.size());
  glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  const std::size_t stride = static_cast<std::size_t>(t.width) * 4;
  for (int y = 0; y < t.height; ++y)
    std::copy_n(&rows[(static_cast<std::size_t>(t.height - 1 - y)) * stride], stride,
                &image.rgba[static_cast<std::size_t>(y) * stride]);
  return image;
}

bool Renderer::StartRead(Image* overflow) {
  Gpu& g = *gpu_;
  const RenderTargets& t = g.targets;
  if (t.fbo == 0) return false;
  Image dropped;  // the oldest read, when the caller keeps none
  const bool took = static_cast<int>(g.reads.size()) == kReadsInFlight &&
                    TakeRead(overflow != nullptr ? overflow : &dropped);
  GlTurn turn;  // after TakeRead's own
  turn.Exclusive();
  if (g.pixelBuffers[0] == 0) glGenBuffers(kReadsInFlight, g.pixelBuffers);
  const int buffer = g.nextBuffer;
  g.nextBuffer = (g.nextBuffer + 1) % kReadsInFlight;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, g.pixelBuffers[buffer]);
  glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(t.width) * t.height * 4, nullptr,
               GL_STREAM_READ);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();  // the GL starts on it now, not when it is next waited for
  g.reads.push_back(Gpu::PendingRead{buffer, t.width, t.height, done});
  return took;
}

bool Renderer::TakeRead(Image* image) {
  Gpu& g = *gpu_;
  if (g.reads.empty()) return false;
  const Gpu::PendingRead read = g.reads.front();
  g.reads.erase(g.reads.begin());
  // The copy is waited for outside any turn (the wait only watches this context's
  // fence); mapping the buffer then finds it done.
  if (read.done != nullptr) {
    GLenum waited = GL_TIMEOUT_EXPIRED;
    while (waited == GL_TIMEOUT_EXPIRED)
      waited = glClientWaitSync(read.done, 0, 1000000000);  // a second at a time
  }
  GlTurn turn;
  turn.Exclusive();
  if (read.done != nullptr) glDeleteSync(read.done);
  *image = Image(read.width, read.height);
  const std::size_t stride = static_cast<std::size_t>(read.width) * 4;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, g.pixelBuffers[read.buffer]);
  const auto* rows = static_cast<const std::uint8_t*>(glMapBufferRange(
      GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(stride * read.height), GL_MAP_READ_BIT));
  if (rows != nullptr) {
    for (int y = 0; y < read.height; ++y)
      std::copy_n(&rows[static_cast<std::size_t>(read.height - 1 - y) * stride], stride,
                  &image->rgba[static_cast<std::size_t>(y) * stride]);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  return true;
}

int Renderer::PendingReads() const {
  return static_cast<int>(gpu_->reads.size());
}

void Renderer::Present(int width, int height) const {
  const RenderTargets& t = gpu_->targets;
  if (t.fbo == 0) return;
  GlTurn turn;
  turn.Exclusive();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const bool same = width == t.width && height == t.height;
  glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace ryxtour::render

/*
 * Creates and deletes the four framebuffers of a frame as one set. Make keeps a set that already
 * fits; otherwise it frees the old one, builds each framebuffer with its attachments, and records
 * the size only when all are complete. A failure at any point ends in Free, so callers find either
 * a whole set or none.
 */
#include "render/RenderTargets.h"

#include <algorithm>

namespace ryxtour::render {
namespace {

// A texture of w x h pixels that a pass draws into and a later pass reads pixel for
// pixel (no filtering).
GLuint TargetTexture(GLenum internalFormat, GLenum format, int w, int h) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter needs mipmaps; with only level 0 filled, the texture would be
  // incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

}  // namespace

// Each name is zeroed once deleted, so this can run on a half-built set or twice in a row. The
// zero msFbo also makes Fit answer false afterwards.
void RenderTargets::Free() {
  for (GLuint* rb : {&msColor, &msDepth, &color, &ghostDepth})
    if (*rb != 0) glDeleteRenderbuffers(1, rb), *rb = 0;
  for (GLuint* f : {&msFbo, &fbo, &maskFbo, &ghostFbo})
    if (*f != 0) glDeleteFramebuffers(1, f), *f = 0;
  for (GLuint* t : {&maskTexture, &ghostColor})
    if (*t != 0) glDeleteTextures(1, t), *t = 0;
  width = height = 0;
}

bool RenderTargets::Make(int w, int h, int wantedSamples, std::string* error) {
  // Only the size is compared: asking for another sample count at the same size keeps the present
  // targets.
  if (Fit(w, h)) return true;
  Free();
  // Empties error flags left by earlier GL calls, so that the check at the end tells only of the
  // calls made here.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Clamped to what the GL offers: with a maximum of 8, a wish for 16 gives 8, a wish for 4 stays
  // 4 and a negative one gives 0.
  samples = std::max(0, std::min(wantedSamples, static_cast<int>(maxSamples)));
  glGenRenderbuffers(1, &msColor);
  glBindRenderbuffer(GL_RENDERBUFFER, msColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  glGenRenderbuffers(1, &msDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
  // Colour and depth take the same sample count, without which the framebuffer would not be
  // complete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
  glGenFramebuffers(1, &msFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  maskTexture = TargetTexture(GL_R8, GL_RED, w, h);
  glGenFramebuffers(1, &maskFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, maskFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, maskTexture, 0);
  ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  ghostColor = TargetTexture(GL_RGBA8, GL_RGBA, w, h);
  glGenRenderbuffers(1, &ghostDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, ghostDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glGenFramebuffers(1, &ghostFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, ghostFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ghostColor, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ghostDepth);
  ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Completeness alone does not show every failed allocation, so a GL error raised along the way,
  // such as running out of memory, also rejects the set.
  ok = ok && glGetError() == GL_NO_ERROR;
  if (!ok) {
    Free();
    *error = "no framebuffer of " + std::to_string(w) + "x" + std::to_string(h) +
             " pixels could be made";
    return false;
  }
  // Set last, since Fit relies on the size to say that the targets are usable.
  width = w;
  height = h;
  return true;
}

}  // namespace ryxtour::render

// Pictures laid over the live window's frame: the caption and the key help, drawn on
// the CPU (BitmapFont.h) into RGBA images and blended onto the window's framebuffer
// with their alpha. Needs the window's OpenGL 3.3 core context current.
#pragma once

#include <memory>
#include <string>

#include "render/Image.h"

namespace ryxtour::render {

class WindowOverlay {
 public:
  // Builds its shader and texture on the current context; null with `error`.
  static std::unique_ptr<WindowOverlay> Create(std::string* error);
  ~WindowOverlay();  // on the same context, current
  WindowOverlay(const WindowOverlay&) = delete;
  WindowOverlay& operator=(const WindowOverlay&) = delete;

  // Blends `image` onto the bound draw framebuffer of `width` × `height` pixels, its
  // top-left corner at (x, y) counted from the top-left, pixel for pixel.
  void Draw(const Image& image, int x, int y, int width, int height) const;

 private:
  WindowOverlay() = default;
  unsigned program_ = 0;
  unsigned vertexArray_ = 0;
  unsigned texture_ = 0;
  int placeLocation_ = -1;
};

// The caption strip: `top` and, when not empty, `bottom`, white on a translucent band
// `width` pixels wide, the text at `scale` (each font pixel scale × scale).
Image CaptionImage(int width, const std::string& top, const std::string& bottom, int scale);
// A box of `count` lines of text, white on translucent dark, as wide as the longest.
Image TextBoxImage(const std::string* lines, int count, int scale);

}  // namespace ryxtour::render

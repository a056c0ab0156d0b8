// Pictures to files: PNG (libpng) and animated GIF (giflib, each frame's palette made
// by libimagequant).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "Image.h"

namespace ryxtour::render {

// Writes `image` as an 8-bit RGB PNG; false with `error` saying why.
bool WritePng(const std::string& path, const Image& image, std::string* error);
// Reads an 8-bit RGB or RGBA PNG (tests' reference pictures).
bool ReadPng(const std::string& path, Image* image, std::string* error);

// An animated GIF written frame by frame (nothing is kept in memory but the file):
// each frame gets its own palette of up to 256 colours, shown for 1/fps seconds, and
// the animation loops.
class GifWriter {
 public:
  // Opens (creates or truncates) `path`; null with `error` when it cannot be written.
  static std::unique_ptr<GifWriter> Open(const std::string& path, int width, int height, double fps,
                                         std::string* error);
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Appends `image` (of the size given to Open) shown for `frames` frame times.
  bool Add(const Image& image, int frames, std::string* error);
  // Completes the file; false when anything could not be written.
  bool Close(std::string* error);

 private:
  GifWriter() = default;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ryxtour::render

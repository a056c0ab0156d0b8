// Where the output frames of a tour go (an animated GIF, a video): one picture after
// the other, each shown for a whole number of frame times.
#pragma once

#include <string>

#include "render/Image.h"

namespace ryxtour::render {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Appends `image` shown for `frames` frame times (nothing when `frames` is 0). False
  // with `error` once the output cannot be written.
  virtual bool Add(const Image& image, int frames, std::string* error) = 0;
  // Completes the output: only then is it under its name. False with `error`.
  virtual bool Close(std::string* error) = 0;
};

}  // namespace ryxtour::render

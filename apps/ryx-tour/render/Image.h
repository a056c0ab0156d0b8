// A picture in memory: 8-bit RGBA, rows top first, no padding.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ryxtour::render {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width × height × 4

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
  std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  }
  std::array<int, 3> Rgb(int x, int y) const {
    const std::uint8_t* p = At(x, y);
    return {p[0], p[1], p[2]};
  }
};

}  // namespace ryxtour::render

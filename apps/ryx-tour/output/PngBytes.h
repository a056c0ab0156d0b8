// A picture as the bytes of a PNG file, made in memory (an exported glTF's textures).
#pragma once

#include <cstdint>
#include <vector>

namespace ryxtour {

// `rgba` (width × height × 4 bytes, top row first) as an 8-bit RGBA PNG; empty when
// libpng fails or the size does not match.
std::vector<std::uint8_t> PngBytes(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace ryxtour

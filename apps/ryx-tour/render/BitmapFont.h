// A small built-in bitmap font (5 × 7 pixels in 6 × 8 cells, printable ASCII) for the
// labels of contact sheets.
#pragma once

#include <array>
#include <string>

#include "render/Image.h"

namespace ryxtour::render {

constexpr int kGlyphWidth = 6;   // cell width in pixels at scale 1, spacing included
constexpr int kGlyphHeight = 8;  // cell height

// Draws `text` with its top-left corner at (x, y), each font pixel a `scale` × `scale`
// square; characters outside printable ASCII are drawn as '?'. Clipped to the image.
void DrawText(Image& image, int x, int y, const std::string& text,
              const std::array<std::uint8_t, 3>& color, int scale = 1);

// `text` cut to at most `maxChars` characters, ending in ".." when cut.
std::string FitText(const std::string& text, int maxChars);
// `text` cut to at most `maxChars` characters in its middle: its first word (a label's
// "#3") and as much of its end as fits, with ".." between, so that the end of a long
// path (the part's own name) stays.
std::string FitTextKeepingEnd(const std::string& text, int maxChars);

}  // namespace ryxtour::render

/*
 * Collects frames shrunk to thumbnails and lays them out as one labelled picture. Set reduces a
 * frame through Shrink and stores it in its cell; Compose sizes the grid from the number of labels
 * and the first stored thumbnail, then paints the cells and labels. An image of width 0 marks a
 * cell not yet set.
 */
#include "render/ContactSheet.h"

#include <algorithm>
#include <cmath>

#include "render/BitmapFont.h"

namespace ryxtour::render {
namespace {

constexpr int kMaxThumbWidth = 320;
constexpr int kMaxColumns = 6;
constexpr int kGap = 8;                         // pixels between and around cells
constexpr int kLabelHeight = kGlyphHeight + 6;  // label strip under each frame
constexpr std::array<std::uint8_t, 3> kSheetColor{24, 26, 30};
constexpr std::array<std::uint8_t, 3> kLabelColor{225, 228, 235};
constexpr std::array<std::uint8_t, 3> kMissingColor{140, 144, 150};

void Fill(Image& image, int x0, int y0, int w, int h, const std::array<std::uint8_t, 3>& c) {
  for (int y = std::max(0, y0); y < std::min(image.height, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(image.width, x0 + w); ++x) {
      std::uint8_t* p = image.At(x, y);
      p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    }
}

}  // namespace

// Output sides round down, so leftover pixels at the right and bottom are dropped: 641 wide by 3
// gives 213, from 639 pixels. A side shorter than `factor` still gives one pixel, averaged over
// the `n` pixels that exist.
Image Shrink(const Image& image, int factor) {
  if (factor <= 1) return image;
  Image out(std::max(1, image.width / factor), std::max(1, image.height / factor));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      int sum[4] = {0, 0, 0, 0}, n = 0;
      for (int dy = 0; dy < factor; ++dy)
        for (int dx = 0; dx < factor; ++dx) {
          const int sx = x * factor + dx, sy = y * factor + dy;
          if (sx >= image.width || sy >= image.height) continue;
          const std::uint8_t* p = image.At(sx, sy);
          for (int k = 0; k < 4; ++k)
            sum[k] += p[k];
          ++n;
        }
      std::uint8_t* q = out.At(x, y);
      // Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3.
      for (int k = 0; k < 4; ++k)
        q[k] = static_cast<std::uint8_t>((sum[k] + n / 2) / n);
    }
  return out;
}

ContactSheet::ContactSheet(std::vector<std::string> labels)
    : labels_(std::move(labels)), thumbnails_(labels_.size()) {}

bool ContactSheet::Has(int cell) const {
  return cell >= 0 && cell < CellCount() && thumbnails_[cell].width > 0;
}

void ContactSheet::Set(int cell, const Image& frame) {
  if (cell < 0 || cell >= CellCount()) return;
  // Rounded up to keep within the limit: a width of 1920 gives 2239 / 320 = 6, so 320 pixels; 321
  // gives 2, so 160.
  const int factor = (frame.width + kMaxThumbWidth - 1) / kMaxThumbWidth;
  thumbnails_[cell] = Shrink(frame, factor);
}

Image ContactSheet::Compose() const {
  int cellW = 160, cellH = 120;
  // The first stored thumbnail sets the size of every cell; larger ones are cropped to it, smaller
  // ones leave sheet colour around them.
  for (const Image& t : thumbnails_)
    if (t.width > 0) {
      cellW = t.width;
      cellH = t.height;
      break;
    }
  const int n = std::max(1, CellCount());
  // 10 cells give ceil(3.16) = 4 columns and 3 rows; 40 give 7, capped to 6, and 7 rows.
  const int columns =
      std::min(kMaxColumns, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
  const int rows = (n + columns - 1) / columns;
  Image sheet(kGap + columns * (cellW + kGap), kGap + rows * (cellH + kLabelHeight + kGap));
  Fill(sheet, 0, 0, sheet.width, sheet.height, kSheetColor);
  const int maxChars = std::max(1, cellW / kGlyphWidth);
  for (int i = 0; i < CellCount(); ++i) {
    const int x0 = kGap + (i % columns) * (cellW + kGap);
    const int y0 = kGap + (i / columns) * (cellH + kLabelHeight + kGap);
    const Image& t = thumbnails_[i];
    if (t.width > 0) {
      for (int y = 0; y < std::min(t.height, cellH); ++y)
        std::copy_n(t.At(0, y), static_cast<std::size_t>(std::min(t.width, cellW)) * 4,
                    sheet.At(x0, y0 + y));
    } else {
      Fill(sheet, x0, y0, cellW, cellH, {40, 43, 48});
      // Two characters fewer, for the 6-pixel inset and as much on the right.
      DrawText(sheet, x0 + 6, y0 + cellH / 2 - 4, FitText("not framed in this run", maxChars - 2),
               kMissingColor);
    }
    DrawText(sheet, x0, y0 + cellH + 4, FitTextKeepingEnd(labels_[i], maxChars), kLabelColor);
  }
  return sheet;
}

}  // namespace ryxtour::render

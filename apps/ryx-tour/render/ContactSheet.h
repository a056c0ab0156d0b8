// A contact sheet: one picture holding a grid of small frames, one cell per element
// of a tour, each labelled with its index and path (a long path loses its middle).
#pragma once

#include <string>
#include <vector>

#include "render/Image.h"

namespace ryxtour::render {

class ContactSheet {
 public:
  // `labels`: one per cell, in order; the cells are laid out in rows, about as many
  // columns as rows (at most 6 columns).
  explicit ContactSheet(std::vector<std::string> labels);

  int CellCount() const { return static_cast<int>(labels_.size()); }
  bool Has(int cell) const;
  // Keeps `frame` for `cell`, reduced (by a whole factor, averaging) to at most
  // 320 pixels wide. Out-of-range cells are ignored.
  void Set(int cell, const Image& frame);
  // The sheet: cells without a frame say so.
  Image Compose() const;

 private:
  std::vector<std::string> labels_;
  std::vector<Image> thumbnails_;  // empty images for cells not yet set
};

// `image` made smaller by the whole `factor` (each pixel the mean of a factor × factor
// block).
Image Shrink(const Image& image, int factor);

}  // namespace ryxtour::render

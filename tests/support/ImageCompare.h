// How close two pictures of the same size are: PSNR over the RGB channels, and SSIM of
// their luma (BT.601 weights) over 8×8 windows placed every 4 pixels, with the usual
// constants (0.01 × 255)² and (0.03 × 255)². 1 is identical; pictures of different
// sizes give 0.
#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include "render/Image.h"

namespace ryxtest {

inline double Psnr(const ryxtour::render::Image& a, const ryxtour::render::Image& b) {
  if (a.width != b.width || a.height != b.height || a.rgba.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4)
    for (int k = 0; k < 3; ++k) {
      const double d = double(a.rgba[i + k]) - b.rgba[i + k];
      sum += d * d;
    }
  const double mse = sum / (3.0 * (a.rgba.size() / 4));
  return mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
}

inline std::vector<float> Luma(const ryxtour::render::Image& image) {
  std::vector<float> y(image.rgba.size() / 4);
  for (std::size_t i = 0; i < y.size(); ++i) {
    const std::uint8_t* p = &image.rgba[i * 4];
    y[i] = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  }
  return y;
}

inline double Ssim(const ryxtour::render::Image& a, const ryxtour::render::Image& b) {
  if (a.width != b.width || a.height != b.height || a.width < 8 || a.height < 8) return 0;
  const std::vector<float> ya = Luma(a), yb = Luma(b);
  const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
  double total = 0;
  long windows = 0;
  for (int y0 = 0; y0 + 8 <= a.height; y0 += 4)
    for (int x0 = 0; x0 + 8 <= a.width; x0 += 4) {
      double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
      for (int y = y0; y < y0 + 8; ++y)
        for (int x = x0; x < x0 + 8; ++x) {
          const double pa = ya[static_cast<std::size_t>(y) * a.width + x];
          const double pb = yb[static_cast<std::size_t>(y) * a.width + x];
          sa += pa, sb += pb, saa += pa * pa, sbb += pb * pb, sab += pa * pb;
        }
      const double n = 64, ma = sa / n, mb = sb / n;
      const double va = saa / n - ma * ma, vb = sbb / n - mb * mb, cov = sab / n - ma * mb;
      total += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
      ++windows;
    }
  return total / windows;
}

}  // namespace ryxtest

// A frame drawn against its reference picture (tests/render/data). With
// RYX_UPDATE_REFERENCES set in the environment the frame becomes the reference and the
// test is skipped; else every channel of every pixel may differ by `tolerance`, and at
// most `outlierShare` of the pixels by more (anti-aliasing and texture filtering differ
// between GL implementations). A frame that fails is written to `actualPath` for a
// look. Call it last in a test: a skip or a failed assertion returns from it alone.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

#include "render/Image.h"
#include "render/ImageFiles.h"

namespace ryxtest {

inline void ExpectLikeReference(const ryxtour::render::Image& image, const std::string& reference,
                                const std::string& actualPath, int tolerance,
                                double outlierShare) {
  std::string error;
  if (std::getenv("RYX_UPDATE_REFERENCES") != nullptr) {
    ASSERT_TRUE(ryxtour::render::WritePng(reference, image, &error)) << error;
    GTEST_SKIP() << "wrote " << reference;
  }
  ryxtour::render::Image expected;
  ASSERT_TRUE(ryxtour::render::ReadPng(reference, &expected, &error)) << error;
  ASSERT_EQ(expected.width, image.width);
  ASSERT_EQ(expected.height, image.height);
  int outliers = 0, worst = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const auto a = image.Rgb(x, y), b = expected.Rgb(x, y);
      int d = 0;
      for (int k = 0; k < 3; ++k)
        d = std::max(d, std::abs(a[k] - b[k]));
      worst = std::max(worst, d);
      outliers += d > tolerance;
    }
  const double allowed = outlierShare * image.width * image.height;
  if (outliers > allowed) ryxtour::render::WritePng(actualPath, image, &error);
  EXPECT_LE(outliers, allowed) << "largest difference " << worst << "; the frame drawn is in "
                               << actualPath;
}

}  // namespace ryxtest

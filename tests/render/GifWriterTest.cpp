// The GIF writer: each frame shows what it was given, in up to 255 colours, also when
// its colours are new (the palette is made again) or unchanged (left transparent);
// delays add up to the frames' times.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ProcessTemp.h"
#include "ImageFiles.h"

namespace {

using ryxtour::render::GifWriter;
using ryxtour::render::Image;

// Makes an opaque picture, either flat or a ramp from black at the left edge to the full colour at
// the right. A ramp needs a width of at least 2, as it divides by w - 1. At width 40, column 20
// has shade 20 × 255 / 39 = 130, so a red of 255 becomes 130 there.
Image Filled(int w, int h, int r, int g, int b, bool gradient) {
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = image.At(x, y);
      const int shade = gradient ? x * 255 / (w - 1) : 255;
      p[0] = static_cast<std::uint8_t>(r * shade / 255);
      p[1] = static_cast<std::uint8_t>(g * shade / 255);
      p[2] = static_cast<std::uint8_t>(b * shade / 255);
      p[3] = 255;
    }
  return image;
}

TEST(GifWriter, EveryFrameShowsItsPicture) {
  const std::string path = ProcessTempPath("writer.gif");
  // The second picture shares almost no colours with the first, and the third repeats the second
  // exactly.
  const std::vector<Image> frames = {Filled(40, 30, 255, 40, 20, true),
                                     Filled(40, 30, 20, 60, 250, true),
                                     Filled(40, 30, 20, 60, 250, true)};
  const int holds[] = {1, 2, 4};
  std::string error;
  auto writer = GifWriter::Open(path, 40, 30, 15, &error);
  ASSERT_NE(writer, nullptr) << error;
  for (std::size_t i = 0; i < frames.size(); ++i)
    ASSERT_TRUE(writer->Add(frames[i], holds[i], &error)) << error;
  // The file is read back below, so it has to be finished first.
  ASSERT_TRUE(writer->Close(&error)) << error;

  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  ASSERT_EQ(gif->ImageCount, 3);
  // Kept across frames, as a GIF viewer does: a transparent pixel shows what earlier frames left
  // there.
  std::vector<int> shown(40 * 30 * 3, 0);
  int centis = 0;
  for (int f = 0; f < 3; ++f) {
    const SavedImage& frame = gif->SavedImages[f];
    GraphicsControlBlock control{};
    // This value lies outside the range of a pixel byte, so nothing is skipped if a frame names no
    // transparent colour.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, f, &control), GIF_OK);
    centis += control.DelayTime;
    const ColorMapObject* map = frame.ImageDesc.ColorMap;
    ASSERT_NE(map, nullptr);
    int written = 0;
    for (int i = 0; i < 40 * 30; ++i) {
      if (frame.RasterBits[i] == control.TransparentColor) continue;
      ++written;
      const GifColorType& c = map->Colors[frame.RasterBits[i]];
      shown[i * 3] = c.Red, shown[i * 3 + 1] = c.Green, shown[i * 3 + 2] = c.Blue;
    }
    int worst = 0;
    for (int i = 0; i < 40 * 30; ++i) {
      const std::uint8_t* p = &frames[f].rgba[i * 4];
      for (int k = 0; k < 3; ++k)
        worst = std::max(worst, std::abs(shown[i * 3 + k] - p[k]));
    }
    // Colours may shift slightly when reduced to a palette, so each channel may be off by up to 4.
    EXPECT_LE(worst, 4) << "frame " << f;
    if (f == 2) {
      EXPECT_EQ(written, 0) << "an unchanged frame is all transparent";
    }
  }
  // 7 frame times at 15 fps: 46.67 hundredths, rounded on the running total.
  EXPECT_EQ(centis, 47);
  DGifCloseFile(gif, &code);
}

}  // namespace

// The GIF writer: each frame shows what it was given, in up to 255 colours, also when
// its colours are new (a palette of its own) or unchanged (one transparent pixel);
// one palette serves while it fits; a frame holds only the rectangle that changed;
// delays add up to the frames' times; no file is under the name before it is whole.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "GifFrames.h"
#include "render/GifWriter.h"
#include "TestFiles.h"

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

// The largest channel difference between two pictures of one size.
int Worst(const Image& a, const Image& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i)
    if (i % 4 != 3) worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
  return worst;
}

// Writes `frames`, each held for `holds[i]` frame times; false on any failure.
bool Write(const std::string& path, const std::vector<Image>& frames,
           const std::vector<int>& holds, int* palettes = nullptr) {
  std::string error;
  auto writer = GifWriter::Open(path, frames[0].width, frames[0].height, 15, &error);
  if (writer == nullptr) return false;
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (!writer->Add(frames[i], holds[i], &error)) return false;
  if (palettes != nullptr) *palettes = writer->PaletteCount();
  return writer->Close(&error);
}

// The rectangles of the file's images (left, top, width, height).
std::vector<std::array<int, 4>> Rectangles(const std::string& path) {
  std::vector<std::array<int, 4>> rects;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) return rects;
  if (DGifSlurp(gif) == GIF_OK)
    for (int k = 0; k < gif->ImageCount; ++k) {
      const GifImageDesc& d = gif->SavedImages[k].ImageDesc;
      rects.push_back({d.Left, d.Top, d.Width, d.Height});
    }
  DGifCloseFile(gif, &code);
  return rects;
}

TEST(GifWriter, EveryFrameShowsItsPicture) {
  const std::string path = ProcessTempPath("writer.gif");
  const std::vector<Image> frames = {Filled(40, 30, 255, 40, 20, true),
                                     Filled(40, 30, 20, 60, 250, true),
                                     Filled(40, 30, 20, 60, 250, true)};
  ASSERT_TRUE(Write(path, frames, {1, 2, 4}));
  std::vector<long> starts;
  const ryxtest::GifPlayback played =
      ryxtest::PlayGif(path, 15, [&](const Image& canvas, long first, long) {
        const std::size_t k = starts.size();
        starts.push_back(first);
        if (k < frames.size()) {
          EXPECT_LE(Worst(canvas, frames[k]), 4) << "frame " << k;
        }
      });
  ASSERT_EQ(played.error, "");
  ASSERT_EQ(played.images, 3);
  EXPECT_EQ(starts, (std::vector<long>{0, 1, 3}));
  // 7 frame times at 15 fps: 46.67 hundredths, rounded on the running total.
  EXPECT_EQ(played.frames, 7);
  const auto rects = Rectangles(path);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[2][2] * rects[2][3], 1) << "an unchanged frame is one transparent pixel";
}

TEST(GifWriter, OnlyTheChangedRectangleIsWritten) {
  const std::string path = ProcessTempPath("writer-rect.gif");
  Image moved = Filled(64, 48, 200, 120, 40, true);
  for (int y = 10; y < 20; ++y)
    for (int x = 30; x < 45; ++x) {
      std::uint8_t* p = moved.At(x, y);
      p[0] = 10, p[1] = 200, p[2] = 90;
    }
  const std::vector<Image> frames = {Filled(64, 48, 200, 120, 40, true), moved};
  ASSERT_TRUE(Write(path, frames, {1, 1}));
  const auto rects = Rectangles(path);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], (std::array<int, 4>{0, 0, 64, 48}));
  EXPECT_EQ(rects[1], (std::array<int, 4>{30, 10, 15, 10}));
  int k = 0;
  ryxtest::PlayGif(path, 15, [&](const Image& canvas, long, long) {
    EXPECT_LE(Worst(canvas, frames[k]), 4) << "frame " << k;
    ++k;
  });
}

// Frames of the same colours moving a little keep the first palette (the global
// table, no local one); a frame of other colours gets a palette of its own.
TEST(GifWriter, OnePaletteServesWhileItFits) {
  const std::string path = ProcessTempPath("writer-palette.gif");
  std::vector<Image> frames;
  for (int shift = 0; shift < 6; ++shift) {
    Image image(48, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x) {
        std::uint8_t* p = image.At(x, y);
        const int band = ((x + shift) / 6) % 4;
        p[0] = static_cast<std::uint8_t>(40 + 60 * band), p[1] = 90, p[2] = 160, p[3] = 255;
      }
    frames.push_back(image);
  }
  frames.push_back(Filled(48, 32, 250, 250, 10, true));
  int palettes = 0;
  ASSERT_TRUE(Write(path, frames, std::vector<int>(frames.size(), 1), &palettes));
  EXPECT_EQ(palettes, 2);
  int k = 0;
  const ryxtest::GifPlayback played = ryxtest::PlayGif(path, 15, [&](const Image& canvas, long, long) {
    EXPECT_LE(Worst(canvas, frames[k]), 4) << "frame " << k;
    ++k;
  });
  EXPECT_EQ(played.localMaps, 1) << "only the frame of new colours has a table of its own";
}

// Dithering (optional) spreads the error of a gradient finer than the palette: the
// picture it writes differs from the plain one, and each shows the gradient as closely
// on average.
TEST(GifWriter, DitheringIsOptional) {
  Image ramp(256, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 256; ++x) {
      std::uint8_t* p = ramp.At(x, y);
      p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(255 - x);
      p[2] = static_cast<std::uint8_t>((x * 7 + y * 16) % 256), p[3] = 255;
    }
  std::vector<Image> shown;
  for (const bool dither : {false, true}) {
    const std::string path = ProcessTempPath(dither ? "writer-dither.gif" : "writer-plain.gif");
    std::string error;
    ryxtour::render::GifSettings settings;
    settings.dither = dither;
    auto writer = GifWriter::Open(path, 256, 16, 15, &error, settings);
    ASSERT_NE(writer, nullptr) << error;
    ASSERT_TRUE(writer->Add(ramp, 1, &error)) << error;
    ASSERT_TRUE(writer->Close(&error)) << error;
    ryxtest::PlayGif(path, 15, [&](const Image& canvas, long, long) { shown.push_back(canvas); });
  }
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_FALSE(shown[0].rgba == shown[1].rgba);
  for (const Image& image : shown) {
    double total = 0;
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
      if (i % 4 != 3) total += std::abs(image.rgba[i] - ramp.rgba[i]);
    EXPECT_LT(total / (256 * 16 * 3), 8.0);
  }
}

// The file appears under its name only once closed; a writer dropped unclosed leaves
// nothing, not even its temporary file.
TEST(GifWriter, NoFileUnderTheNameUntilClosed) {
  const std::string path = ProcessTempPath("writer-pending.gif");
  std::remove(path.c_str());
  std::string error;
  {
    auto writer = GifWriter::Open(path, 8, 8, 15, &error);
    ASSERT_NE(writer, nullptr) << error;
    ASSERT_TRUE(writer->Add(Filled(8, 8, 1, 2, 3, false), 1, &error));
    EXPECT_FALSE(Exists(path));
  }
  EXPECT_FALSE(Exists(path));
  auto writer = GifWriter::Open(path, 8, 8, 15, &error);
  ASSERT_NE(writer, nullptr) << error;
  ASSERT_TRUE(writer->Add(Filled(8, 8, 1, 2, 3, false), 1, &error));
  EXPECT_FALSE(Exists(path));
  ASSERT_TRUE(writer->Close(&error)) << error;
  EXPECT_TRUE(Exists(path));
}

}  // namespace

// The pictures of whole tours of models of Debian's package of test models
// (assimp-testmodels; skipped without it): no frame of the engine's or the spider's
// tour is one flat colour (a camera passing through a part sees through it), and on
// the engine's contact sheet the part in focus stands out from the ghosts around it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Commands.h"
#include "render/ImageFiles.h"
#include "ModelCommands.h"
#include "TestFiles.h"

namespace {

const std::string kModels = "/usr/share/assimp/models/";
const std::string kEngine = kModels + "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";
const std::string kSpider = kModels + "FBX/spider.fbx";

// `play MODEL --highlight` with `pictures`; its status.
int Play(const std::string& model, const ryxtour::PictureRequest& pictures) {
  ryxtour::PlayRequest request;
  request.model.file = model;
  request.play.highlight = true;
  request.pictures = pictures;
  ::testing::internal::CaptureStdout();
  const int status = ryxtour::PlayCommand(request);
  ::testing::internal::GetCapturedStdout();
  return status;
}

// The share of `image` that its most common colour covers, colours told apart in 16
// levels per channel (the shading across a wall filling the picture stays in one).
double LargestColourShare(const ryxtour::render::Image& image) {
  std::map<std::uint32_t, long> counts;
  long most = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const auto c = image.Rgb(x, y);
      most = std::max(most, ++counts[static_cast<std::uint32_t>(((c[0] >> 4) << 8) |
                                                                ((c[1] >> 4) << 4) | (c[2] >> 4))]);
    }
  return static_cast<double>(most) / (static_cast<double>(image.width) * image.height);
}

class WholeTour : public ::testing::TestWithParam<const char*> {};

// Every frame of the tour at 160x120 (5 a second) shows more than one colour: no
// frame is half or more one colour, as a wall of a part filling the picture was (the
// largest share elsewhere is about a third).
TEST_P(WholeTour, NoFrameIsOneFlatColour) {
  const std::string model = kModels + GetParam();
  if (!Exists(model)) GTEST_SKIP() << "assimp-testmodels is not installed";
  const std::string dir = ProcessTempPath("flat-frames");
  std::system(("rm -rf '" + dir + "'").c_str());
  ryxtour::PictureRequest pictures;
  pictures.options.pngDir = dir;
  pictures.options.fps = 5;
  pictures.size = "160x120";
  ASSERT_EQ(Play(model, pictures), ryxtour::kExitOk);
  int frames = 0, flat = 0;
  std::string flatOnes;
  for (;; ++frames) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05d.png", frames);
    if (!Exists(dir + name)) break;
    ryxtour::render::Image image;
    std::string error;
    ASSERT_TRUE(ryxtour::render::ReadPng(dir + name, &image, &error)) << error;
    const double share = LargestColourShare(image);
    if (share >= 0.5) {
      ++flat;
      if (flat <= 10) flatOnes += " " + std::to_string(frames);
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  EXPECT_GT(frames, 100);
  EXPECT_EQ(flat, 0) << "flat frames:" << flatOnes;
}

INSTANTIATE_TEST_SUITE_P(Models, WholeTour,
                         ::testing::Values("glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
                                           "FBX/spider.fbx"),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "Engine" : "Spider");
                         });

double Luminance(const std::array<int, 3>& c) {
  return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

bool IsOutline(const std::array<int, 3>& c) {
  return c[0] > 235 && c[1] > 130 && c[1] < 185 && c[2] < 50;
}

// On the engine's sheet (320x240 cells), across each element's outline the part in
// focus and the ghosts beside it differ in luminance: the mean difference of the
// pixels just either side of the outline, over every cell but the whole model's.
TEST(EngineSheet, FocusStandsOutFromTheGhosts) {
  if (!Exists(kEngine)) GTEST_SKIP() << "assimp-testmodels is not installed";
  ryxtour::PictureRequest pictures;
  pictures.options.sheetPath = ProcessTempPath("engine-contrast.png");
  pictures.size = "320x240";
  ASSERT_EQ(Play(kEngine, pictures), ryxtour::kExitOk);
  ryxtour::render::Image sheet;
  std::string error;
  ASSERT_TRUE(ryxtour::render::ReadPng(pictures.options.sheetPath, &sheet, &error)) << error;
  // Cells of 320x240 with 14-pixel labels, 8 apart, 4 columns; cell 0 is the whole model.
  const int columns = 4, cellW = 320, cellH = 240, gap = 8, label = 14;
  const int cells = 14;
  double worst = 1e9, sum = 0;
  for (int cell = 1; cell < cells; ++cell) {
    const int x0 = gap + (cell % columns) * (cellW + gap);
    const int y0 = gap + (cell / columns) * (cellH + label + gap);
    double total = 0;
    long pairs = 0;
    for (int y = y0 + 3; y < y0 + cellH - 3; ++y)
      for (int x = x0 + 3; x < x0 + cellW - 3; ++x) {
        if (!IsOutline(sheet.Rgb(x, y))) continue;
        const int steps[2][2] = {{3, 0}, {0, 3}};
        for (const auto& s : steps) {
          const auto a = sheet.Rgb(x - s[0], y - s[1]), b = sheet.Rgb(x + s[0], y + s[1]);
          if (IsOutline(a) || IsOutline(b)) continue;
          total += std::fabs(Luminance(a) - Luminance(b));
          ++pairs;
        }
      }
    ASSERT_GT(pairs, 20) << "cell " << cell << " has no outline";
    const double contrast = total / pairs;
    worst = std::min(worst, contrast);
    sum += contrast;
    std::printf("cell %d: contrast %.1f over %ld pairs\n", cell, contrast, pairs);
  }
  std::printf("mean %.1f, lowest %.1f\n", sum / (cells - 1), worst);
  EXPECT_GE(sum / (cells - 1), 40.0);
  EXPECT_GE(worst, 15.0);
}

}  // namespace

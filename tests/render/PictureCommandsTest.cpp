// `ryx-tour run` with pictures: numbered PNG frames, the GIF and the contact sheet of
// a short tour, resampled to the chosen rate; and requests refused before the tour
// starts (exit 2, one line on stderr, no trace): sizes out of range, outputs that
// cannot be written, no EGL display.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "GifFrames.h"
#include "render/ImageFiles.h"
#include "ModelCommands.h"
#include "TestFiles.h"
#include "output/PictureOutput.h"
#include "run/TourRunner.h"

namespace {

using ryxtour::PictureRequest;
using ryxtour::RunCommand;

// One part, orbit tour: 12.1 s of tour.
std::string Scenario() {
  const std::string path = ProcessTempPath("pictures-scenario.json");
  std::ofstream(path) << R"({"viewer": {"size": [320, 240]},
    "scene": [{"name": "bag", "kind": "bag",
               "children": [{"name": "part", "kind": "rep", "model": ["RyxIImmUITreeNode"],
                             "material": {"color": [0.9, 0.3, 0.1]},
                             "sphere": {"center": [0, 0, 0], "radius": 1}}]}],
    "tour": {"paths": [["bag", "part"]], "highlight": true}})";
  return path;
}

std::string Fresh(const std::string& name) {
  const std::string path = ProcessTempPath(name);
  std::remove(path.c_str());
  return path;
}

// `run --trace trace [--frames]` with the pictures of `request`.
ryxtour::RunRequest Traced(const std::string& trace, bool frames, const PictureRequest& request) {
  ryxtour::RunRequest run;
  run.trace = trace;
  run.frames = frames;
  run.pictures = request;
  return run;
}

TEST(PictureCommands, FramesGifAndSheetOfAShortTour) {
  const std::string dir = ProcessTempPath("pictures-frames");
  std::system(("rm -rf '" + dir + "'").c_str());
  PictureRequest request;
  request.options.pngDir = dir;
  request.options.gifPath = Fresh("pictures.gif");
  request.options.sheetPath = Fresh("pictures-sheet.png");
  request.options.fps = 10;
  request.size = "64x48";
  const std::string trace = Fresh("pictures-trace.jsonl");
  ASSERT_EQ(RunCommand(Scenario(), Traced(trace, true, request)), ryxtour::kExitOk);

  // Output frame j shows the first tour frame at or after j/10 s: as many as there
  // are tenths of a second up to the last frame the tour drew.
  double lastFrameMs = -1;
  std::ifstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const auto j = nlohmann::json::parse(line);
    if (j["type"] == "frame") lastFrameMs = j["ms"].get<double>();
  }
  ASSERT_GT(lastFrameMs, 12000);
  const long expected = static_cast<long>(std::floor(lastFrameMs / 100)) + 1;
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%05ld.png", expected - 1);
  EXPECT_TRUE(Exists(dir + name));
  std::snprintf(name, sizeof name, "/frame-%05ld.png", expected);
  EXPECT_FALSE(Exists(dir + name));

  int code = 0;
  GifFileType* gif = DGifOpenFileName(request.options.gifPath.c_str(), &code);
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->SWidth, 64);
  EXPECT_EQ(gif->SHeight, 48);
  DGifCloseFile(gif, &code);
  // Shown image by image (each its changed rectangle, pixels left transparent keeping
  // what was shown before), the GIF's first and last frames are the first and last PNG
  // frames in 255 colours.
  long last = -1;
  const ryxtest::GifPlayback played = ryxtest::PlayGif(
      request.options.gifPath, 10, [&](const ryxtour::render::Image& shown, long first, long count) {
        if (first != 0 && first + count != expected) return;
        for (const long f : {first, first + count - 1}) {
          ryxtour::render::Image png;
          std::string error;
          std::snprintf(name, sizeof name, "/frame-%05ld.png", f);
          ASSERT_TRUE(ryxtour::render::ReadPng(dir + name, &png, &error)) << error;
          double total = 0;
          for (int i = 0; i < 64 * 48; ++i) {
            const auto p = png.Rgb(i % 64, i / 64);
            const auto q = shown.Rgb(i % 64, i / 64);
            for (int k = 0; k < 3; ++k)
              total += std::abs(q[k] - p[k]);
          }
          EXPECT_LT(total / (64 * 48 * 3), 2.0) << "frame " << f;
          last = std::max(last, f);
        }
      });
  ASSERT_EQ(played.error, "");
  EXPECT_EQ(played.frames, expected);
  EXPECT_EQ(last, expected - 1);

  // The whole model, then the one element: two cells of 64x48 with their label strips.
  std::string error;
  ryxtour::render::Image sheet;
  ASSERT_TRUE(ryxtour::render::ReadPng(request.options.sheetPath, &sheet, &error)) << error;
  EXPECT_EQ(sheet.width, 8 + 2 * (64 + 8));
  EXPECT_EQ(sheet.height, 8 + 48 + 14 + 8);
  const auto centre = sheet.Rgb(8 + 72 + 32, 8 + 24);  // the part in focus, not an empty cell
  EXPECT_GT(centre[0], centre[2] + 40);
}

// Two parts of their own colours, red and green, toured highlighted in `mode`; the
// path list holds a null path and red twice, which the controller tours once each.
std::string TwoParts(int mode) {
  const std::string path = ProcessTempPath("pictures-two-") + std::to_string(mode) + ".json";
  std::ofstream(path) << R"({"viewer": {"size": [320, 240]},
    "scene": [{"name": "bag", "kind": "bag", "children": [
      {"name": "red", "kind": "rep", "model": ["RyxIImmUITreeNode"],
       "material": {"color": [0.9, 0.1, 0.1]}, "sphere": {"center": [-4, 0, 0], "radius": 1}},
      {"name": "green", "kind": "rep", "model": ["RyxIImmUITreeNode"],
       "material": {"color": [0.1, 0.9, 0.1]}, "sphere": {"center": [4, 0, 0], "radius": 1}}]}],
    "tour": {"paths": [["bag", "red"], null, ["bag", "red"], ["bag", "green"]], "highlight": true, "mode": )" +
                             std::to_string(mode) + "}}";
  return path;
}

class SheetOfTour : public ::testing::TestWithParam<int> {};

// One cell per element the controller tours, each holding its element framed: the
// element's own colour at the cell's centre.
TEST_P(SheetOfTour, EveryElementFramedInItsCell) {
  PictureRequest request;
  request.options.sheetPath = Fresh("pictures-two-sheet.png");
  request.size = "64x48";
  ASSERT_EQ(RunCommand(TwoParts(GetParam()), Traced(Fresh("pictures-two.jsonl"), false, request)),
            ryxtour::kExitOk);
  ryxtour::render::Image sheet;
  std::string error;
  ASSERT_TRUE(ryxtour::render::ReadPng(request.options.sheetPath, &sheet, &error)) << error;
  // The whole model and two elements, not one cell per entry: two rows of two.
  ASSERT_EQ(sheet.width, 8 + 2 * (64 + 8));
  ASSERT_EQ(sheet.height, 8 + 2 * (48 + 14 + 8));
  const auto red = sheet.Rgb(8 + 72 + 32, 8 + 24);
  const auto green = sheet.Rgb(8 + 32, 8 + 70 + 24);
  EXPECT_GT(red[0], red[1] + 80);
  EXPECT_GT(green[1], green[0] + 80);
}

INSTANTIATE_TEST_SUITE_P(Modes, SheetOfTour, ::testing::Values(1, 0), [](const auto& info) {
  return info.param == 1 ? "Orbit" : "StandardViews";
});

// `play` takes the same pictures: a model file of two boxes, one cell each.
TEST(PictureCommands, PlayDrawsAModelsSheet) {
  const std::string obj = ProcessTempPath("two-boxes.obj");
  {
    std::ofstream out(obj);
    for (int box = 0; box < 2; ++box) {
      out << "o box" << box << "\n";
      for (int i = 0; i < 8; ++i)
        out << "v " << (i & 1) + box * 3 << " " << (i >> 1 & 1) << " " << (i >> 2 & 1) << "\n";
      const int f[12][3] = {{1, 3, 2}, {2, 3, 4}, {5, 6, 7}, {6, 8, 7}, {1, 2, 5}, {2, 6, 5},
                            {3, 7, 4}, {4, 7, 8}, {1, 5, 3}, {3, 5, 7}, {2, 4, 6}, {4, 8, 6}};
      for (const auto& t : f)
        out << "f " << t[0] + box * 8 << " " << t[1] + box * 8 << " " << t[2] + box * 8 << "\n";
    }
  }
  ryxtour::PlayRequest request;
  request.model.file = obj;
  request.play.highlight = true;
  request.pictures.options.sheetPath = Fresh("two-boxes-sheet.png");
  request.pictures.size = "64x48";
  ::testing::internal::CaptureStdout();
  const int status = ryxtour::PlayCommand(request);
  const std::string said = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, ryxtour::kExitOk) << said;
  EXPECT_NE(said.find("Picture: " + request.pictures.options.sheetPath), std::string::npos) << said;
  ryxtour::render::Image sheet;
  std::string error;
  ASSERT_TRUE(ryxtour::render::ReadPng(request.pictures.options.sheetPath, &sheet, &error))
      << error;
  EXPECT_EQ(sheet.width, 8 + 2 * (64 + 8));
  EXPECT_EQ(sheet.height, 8 + 2 * (48 + 14 + 8));  // the whole model and two boxes
}

// Red, green and blue parts toured in `mode`, the tour sought to its middle at
// `seekAt` seconds: green is then in its orbit (orbit tour) or in the hold of a later
// standard view (standard-views tour).
std::string ThreeParts(int mode, double seekAt) {
  const std::string path = ProcessTempPath("pictures-three-") + std::to_string(mode) + ".json";
  std::ofstream(path) << R"({"viewer": {"size": [320, 240]},
    "scene": [{"name": "bag", "kind": "bag", "children": [
      {"name": "red", "kind": "rep", "model": ["RyxIImmUITreeNode"],
       "material": {"color": [0.9, 0.1, 0.1]}, "sphere": {"center": [-4, 0, 0], "radius": 1}},
      {"name": "green", "kind": "rep", "model": ["RyxIImmUITreeNode"],
       "material": {"color": [0.1, 0.9, 0.1]}, "sphere": {"center": [0, 0, 0], "radius": 1}},
      {"name": "blue", "kind": "rep", "model": ["RyxIImmUITreeNode"],
       "material": {"color": [0.1, 0.1, 0.9]}, "sphere": {"center": [4, 0, 0], "radius": 1}}]}],
    "tour": {"paths": [["bag", "red"], ["bag", "green"], ["bag", "blue"]], "highlight": true,
             "mode": )" + std::to_string(mode) + R"(},
    "actions": [{"at": )" + std::to_string(seekAt) + R"(, "do": "SetPos", "value": 0.5}]})";
  return path;
}

struct SeekCase {
  const char* name;
  int mode;
  double seekAt;   // seconds
  bool redFramed;  // red's framed view came before the seek
};
void PrintTo(const SeekCase& c, std::ostream* os) {
  *os << c.name;
}
const SeekCase kSeekCases[] = {
    {"OrbitAfterRedWasFramed", 1, 7, true},
    {"OrbitBeforeRedWasFramed", 1, 1, false},
    {"StandardViewsAfterRedWasFramed", 0, 7, true},
    {"StandardViewsBeforeRedWasFramed", 0, 1, false},
};

class SheetAfterASeek : public ::testing::TestWithParam<SeekCase> {};

// Each cell holds its own element, whatever the seek skipped: the whole model first,
// then red (or "not framed" when the seek passed it by), green, blue, each labelled
// with its own name; and `run` says where the sheet went.
TEST_P(SheetAfterASeek, CellsHoldTheirOwnElements) {
  const SeekCase& c = GetParam();
  PictureRequest request;
  request.options.sheetPath = Fresh("pictures-seek-sheet.png");
  request.size = "64x48";
  ::testing::internal::CaptureStdout();
  const int status =
      RunCommand(ThreeParts(c.mode, c.seekAt), Traced(Fresh("pictures-seek.jsonl"), false, request));
  const std::string said = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, ryxtour::kExitOk);
  EXPECT_NE(said.find("Picture: " + request.options.sheetPath + "\n"), std::string::npos) << said;
  ryxtour::render::Image sheet;
  std::string error;
  ASSERT_TRUE(ryxtour::render::ReadPng(request.options.sheetPath, &sheet, &error)) << error;
  ASSERT_EQ(sheet.width, 8 + 2 * (64 + 8));
  ASSERT_EQ(sheet.height, 8 + 2 * (48 + 14 + 8));
  // Cell k's centre: column k % 2, row k / 2.
  const auto centre = [&](int k) { return sheet.Rgb(8 + (k % 2) * 72 + 32, 8 + (k / 2) * 70 + 24); };
  const auto red = centre(1), green = centre(2), blue = centre(3);
  if (c.redFramed) {
    EXPECT_GT(red[0], red[1] + 80);
  } else {
    EXPECT_EQ(red[0] * 65536 + red[1] * 256 + red[2], 40 * 65536 + 43 * 256 + 48);  // not framed
  }
  EXPECT_GT(green[1], green[0] + 80);
  EXPECT_GT(blue[2], blue[0] + 80);
  // The whole model as the tour found it: all three in their own colours, no ghost.
  int reds = 0, greens = 0, blues = 0;
  for (int y = 8; y < 8 + 48; ++y)
    for (int x = 8; x < 8 + 64; ++x) {
      const auto p = sheet.Rgb(x, y);
      reds += p[0] > p[1] + 80 && p[0] > p[2] + 80;
      greens += p[1] > p[0] + 80 && p[1] > p[2] + 80;
      blues += p[2] > p[0] + 80 && p[2] > p[1] + 80;
    }
  EXPECT_GT(reds, 20);
  EXPECT_GT(greens, 20);
  EXPECT_GT(blues, 20);
}

INSTANTIATE_TEST_SUITE_P(Tours, SheetAfterASeek, ::testing::ValuesIn(kSeekCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A sheet alone draws the frames it keeps, the whole model and one per element (or
// per element and view), whatever the tour's length and rate; with a GIF as well,
// every output frame is drawn.
TEST(PictureCommands, SheetAloneDrawsOnlyItsCells) {
  struct Case {
    int mode;
    bool allViews;
    const char* gif;
    long most;  // frames drawn at most
    long least;
  };
  const Case cases[] = {{1, false, "", 4, 4}, {0, false, "", 4, 4}, {0, true, "", 22, 22},
                        {1, false, "pictures-count.gif", 1000, 250}};
  for (const Case& c : cases) {
    ryxtour::Scenario scenario;
    ASSERT_TRUE(ryxtour::LoadScenario(ThreeParts(c.mode, 1000), scenario));  // no seek
    PictureRequest request;
    request.options.sheetPath = Fresh("pictures-count.png");
    request.options.sheetAllViews = c.allViews;
    if (c.gif[0] != '\0') request.options.gifPath = Fresh(c.gif);
    request.size = "32x24";
    ryxtour::RunPictures pictures;
    std::string error;
    ASSERT_TRUE(pictures.Open(request, scenario, &error)) << error;
    ASSERT_EQ(ryxtour::RunScenario(scenario, ryxtour::RunOptions(), pictures.Observers(nullptr),
                                   &error),
              ryxtour::kExitOk)
        << error;
    ASSERT_TRUE(pictures.Finish(&error)) << error;
    EXPECT_LE(pictures.FramesDrawn(), c.most) << "mode " << c.mode << " gif " << c.gif;
    EXPECT_GE(pictures.FramesDrawn(), c.least) << "mode " << c.mode << " gif " << c.gif;
  }
}

struct BadRequest {
  const char* name;
  const char* size;
  double fps;
  const char* gif;  // relative to the temporary directory unless absolute
  const char* sheet;
  const char* png;
  const char* says;  // in the message
};
// Test names and failures name the case.
void PrintTo(const BadRequest& c, std::ostream* os) {
  *os << c.name;
}

const BadRequest kBadRequests[] = {
    {"SizeZero", "0x0", 15, "bad.gif", "", "", "out of range"},
    {"SizeHuge", "100000x100", 15, "bad.gif", "", "", "out of range"},
    {"SizeNotAPair", "640", 15, "bad.gif", "", "", "not WIDTHxHEIGHT"},
    {"RateZero", "", 0, "bad.gif", "", "", "frame rate"},
    {"GifInAMissingDirectory", "", 15, "/nonexistent/dir/tour.gif", "", "", "cannot write"},
    {"SheetIsADirectory", "", 15, "", ".", "", "is a directory"},
    {"FramesUnderAMissingDirectory", "", 15, "", "", "/nonexistent/dir/frames",
     "cannot make the frame directory"},
};

class RefusedRequest : public ::testing::TestWithParam<BadRequest> {};

std::string InTemp(const char* name) {
  if (name[0] == '\0' || name[0] == '/') return name;
  if (name[0] == '.' && name[1] == '\0') return ::testing::TempDir() + name;  // a directory
  return ProcessTempPath(name);
}

TEST_P(RefusedRequest, ExitsTwoBeforeTheTourStarts) {
  const BadRequest& c = GetParam();
  PictureRequest request;
  request.size = c.size;
  request.options.fps = c.fps;
  request.options.gifPath = InTemp(c.gif);
  request.options.sheetPath = InTemp(c.sheet);
  request.options.pngDir = InTemp(c.png);
  if (!request.options.gifPath.empty() && request.options.gifPath[0] != '/')
    std::remove(request.options.gifPath.c_str());
  const std::string trace = Fresh("refused-trace.jsonl");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunCommand(Scenario(), Traced(trace, false, request)), ryxtour::kExitBadInput);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(c.says), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  EXPECT_FALSE(Exists(trace));
  if (std::string(c.gif) == "bad.gif") {
    EXPECT_FALSE(Exists(request.options.gifPath));
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, RefusedRequest, ::testing::ValuesIn(kBadRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// Without an EGL driver (the vendor list points nowhere) nothing can be drawn. Run in
// a process of its own, so that no earlier test has opened the display already.
TEST(RefusedRequestDeathTest, NoEglDisplay) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string scenario = Scenario();
  const std::string gif = Fresh("no-egl.gif");
  EXPECT_EXIT(
      {
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl-vendor.json", 1);
        PictureRequest request;
        request.options.gifPath = gif;
        ::testing::internal::CaptureStdout();
        const int status = RunCommand(scenario, Traced("-", false, request));
        const std::string trace = ::testing::internal::GetCapturedStdout();
        std::fprintf(stderr, "%s\n", trace.empty() ? "no trace" : "a trace");
        std::exit(status);
      },
      ::testing::ExitedWithCode(ryxtour::kExitBadInput), "no EGL display.*\nno trace");
  EXPECT_FALSE(Exists(gif));
}

}  // namespace

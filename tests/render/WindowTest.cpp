// The live window (under Xvfb): `view` plays a highlighted tour in a window, its keys
// drive the transport and its title follows the focus; closing the window ends the
// tour with the scene restored and the host objects given back. The mouse turns, moves
// and zooms the paused camera and Play gives the tour its camera back; the caption and
// the help are laid over the frame; after the end the camera is the closing one and
// space plays again. In virtual time, so the script's moments are exact; input goes
// through the callbacks GLFW calls.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ProcessTemp.h"
#include "Commands.h"
#include "render/LiveWindow.h"
#include "render/Turntable.h"
#include "ViewCommand.h"

namespace {

using ryxtour::render::KeyPress;
using ryxtour::render::TourKey;

std::string Scenario() {
  const std::string path = ProcessTempPath("window-scenario.json");
  std::ofstream(path) << R"({"viewer": {"size": [320, 240]},
    "scene": [{"name": "bag", "kind": "bag", "children": ["a", "b", "c"]}],
    "reps": [
      {"name": "a", "kind": "rep", "model": ["RyxIImmUITreeNode"],
       "material": {"color": [0.9, 0.2, 0.1]}, "sphere": {"center": [-3, 0, 0], "radius": 1}},
      {"name": "b", "kind": "rep", "model": ["RyxIImmUITreeNode"],
       "material": {"color": [0.1, 0.8, 0.2]}, "sphere": {"center": [0, 0, 0], "radius": 1}},
      {"name": "c", "kind": "rep", "model": ["RyxIImmUITreeNode"],
       "material": {"color": [0.1, 0.3, 0.9]}, "sphere": {"center": [3, 0, 0], "radius": 1}}],
    "tour": {"paths": [["bag", "a"], ["bag", "b"], ["bag", "c"]], "highlight": true}})";
  return path;
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under xvfb-run)";
  }
};

TEST_F(Window, KeysDriveTheTourAndClosingRestoresTheScene) {
  ryxtour::ViewOptions options;
  options.virtualTime = true;
  std::vector<std::string> titles;
  std::array<int, 3> centre{};
  options.script = [&](ryxtour::render::LiveWindow& w, double ms) {
    if (ms == 4000) w.Inject({TourKey::PlayPause});
    if (ms == 4400) titles.push_back(w.Title());
    if (ms == 4800) w.Inject({TourKey::PlayPause});
    if (ms == 5200) w.Inject({TourKey::Focus, 2});
    if (ms == 5600) titles.push_back(w.Title());
    if (ms == 6000) w.Inject({TourKey::Prev});
    if (ms == 8000) {
      titles.push_back(w.Title());
      const auto frame = w.LastFrame();
      centre = frame.Rgb(frame.width / 2, frame.height / 2);
    }
    if (ms == 8400) w.Close();
  };
  ::testing::internal::CaptureStdout();
  const int status = ryxtour::ViewCommand(Scenario(), options);
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, ryxtour::kExitOk) << said;
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_NE(titles[0].find("#1 a "), std::string::npos) << titles[0];
  EXPECT_NE(titles[0].find("(paused)"), std::string::npos) << titles[0];
  EXPECT_NE(titles[1].find("#3 c "), std::string::npos) << titles[1];
  EXPECT_EQ(titles[1].find("(paused)"), std::string::npos) << titles[1];
  EXPECT_NE(titles[2].find("#2 b "), std::string::npos) << titles[2];
  // Element b, in focus and framed at the centre, in its own green.
  EXPECT_GT(centre[1], centre[0] + 60);
  EXPECT_GT(centre[1], centre[2] + 60);
  EXPECT_NE(said.find("Scene restored"), std::string::npos) << said;
  EXPECT_NE(said.find("as many live as before"), std::string::npos) << said;
}

TEST_F(Window, EscapeEndsTheTourAndTheWindowStaysUntilClosed) {
  ryxtour::ViewOptions options;
  options.virtualTime = true;
  std::string title;
  options.script = [&](ryxtour::render::LiveWindow& w, double ms) {
    if (ms == 1600) w.Inject({TourKey::End});
    if (ms == 3200) title = w.Title();  // the tour ended, the window still open
    if (ms == 3200) w.Close();
  };
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ryxtour::ViewCommand(Scenario(), options), ryxtour::kExitOk);
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(title.find("ended"), std::string::npos) << title;
  EXPECT_NE(said.find("Scene restored"), std::string::npos) << said;
}

struct Vec {
  double x, y, z;
};
Vec Origin(const ryxtour::render::LiveWindow& w) {
  const RyxMathPointf o = w.ShownCamera().GetOrigin();
  return {o.x, o.y, o.z};
}
double Distance(const Vec& a, const Vec& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
// The angle of `p` about the vertical line through `c`.
double Azimuth(const Vec& p, const Vec& c) {
  return std::atan2(p.y - c.y, p.x - c.x);
}
// A left drag of `dx` pixels to the right, as the window system delivers it.
void Drag(ryxtour::render::LiveWindow& w, double dx, int button = GLFW_MOUSE_BUTTON_LEFT) {
  w.SimulateCursor(100, 100);
  w.SimulateButton(button, true);
  w.SimulateCursor(100 + dx / 2, 100);
  w.SimulateCursor(100 + dx, 100);
  w.SimulateButton(button, false);
}

// Paused in the orbit around element a (centre (-3, 0, 0)): a drag turns the camera
// about that centre at its distance, the wheel brings it closer, and Play gives the
// tour's camera back (within the turn of one slice of the orbit).
TEST_F(Window, MouseMovesThePausedCameraAndPlayGivesTheTourItBack) {
  ryxtour::ViewOptions options;
  options.virtualTime = true;
  const Vec centre{-3, 0, 0};
  Vec paused{}, turned{}, closer{}, resumed{}, moving{};
  double playingAfterDrag = 0;
  options.script = [&](ryxtour::render::LiveWindow& w, double ms) {
    if (ms == 4000) w.Inject({TourKey::PlayPause});
    if (ms == 4400) {
      paused = Origin(w);
      Drag(w, 60);
    }
    if (ms == 4800) {
      turned = Origin(w);
      w.SimulateScroll(2);
    }
    if (ms == 5200) {
      closer = Origin(w);
      w.Inject({TourKey::PlayPause});
    }
    if (ms == 5216) resumed = Origin(w);
    if (ms == 5600) {
      const Vec before = Origin(w);
      Drag(w, 60);  // playing: the mouse does not move the tour's camera
      moving = before;
    }
    if (ms == 5632) playingAfterDrag = std::abs(Azimuth(Origin(w), centre) - Azimuth(moving, centre));
    if (ms == 6000) w.Close();
  };
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ryxtour::ViewCommand(Scenario(), options), ryxtour::kExitOk);
  const std::string said = ::testing::internal::GetCapturedStdout();
  const double r = Distance(paused, centre);
  EXPECT_NEAR(Distance(turned, centre), r, 1e-4 * r);
  EXPECT_NEAR(turned.z, paused.z, 1e-4 * r);  // a level drag turns about the vertical only
  EXPECT_NEAR(std::abs(Azimuth(turned, centre) - Azimuth(paused, centre)),
              60 * ryxtour::render::kTurnPerPixel, 1e-4);
  EXPECT_LT(Distance(closer, centre), 0.9 * r);
  // Given back: at its distance again, and where the paused orbit was (one tick on).
  EXPECT_NEAR(Distance(resumed, centre), r, 1e-3 * r);
  EXPECT_LT(std::abs(Azimuth(resumed, centre) - Azimuth(paused, centre)), 0.05);
  EXPECT_LT(playingAfterDrag, 0.05);  // the orbit's own 32 ms, not the drag's 0.48 rad
  EXPECT_NE(said.find("Scene restored"), std::string::npos) << said;
}

// Bright pixels (text) in rows y0 to y1 of `frame`.
int BrightPixels(const ryxtour::render::Image& frame, int y0, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(frame.height, y1); ++y)
    for (int x = 0; x < frame.width; ++x) {
      const auto c = frame.Rgb(x, y);
      n += c[0] > 220 && c[1] > 220 && c[2] > 220;
    }
  return n;
}

TEST_F(Window, CaptionNamesTheFocusAndHelpIsLaidOverTheFrame) {
  ryxtour::ViewOptions options;
  options.virtualTime = true;
  std::string caption;
  int captionText = 0, middleBefore = 0, middleWithHelp = 0, middleAfter = 0;
  bool helpShown = false;
  options.script = [&](ryxtour::render::LiveWindow& w, double ms) {
    if (ms == 4000) w.Inject({TourKey::PlayPause});  // still frames from here on
    if (ms == 4400) {
      caption = w.Caption();
      const auto shot = w.Screenshot();
      captionText = BrightPixels(shot, shot.height - 40, shot.height);
      middleBefore = BrightPixels(shot, shot.height / 4, shot.height * 3 / 4);
      w.SimulateCharacter('h');
    }
    if (ms == 4800) {
      helpShown = w.HelpShown();
      const auto shot = w.Screenshot();
      middleWithHelp = BrightPixels(shot, shot.height / 4, shot.height * 3 / 4);
      w.SimulateCharacter('?');
    }
    if (ms == 5200) {
      const auto shot = w.Screenshot();
      middleAfter = BrightPixels(shot, shot.height / 4, shot.height * 3 / 4);
      w.Close();
    }
  };
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ryxtour::ViewCommand(Scenario(), options), ryxtour::kExitOk);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(caption, "a  (1 of 3)");
  EXPECT_GT(captionText, 100);  // letters drawn in the band at the bottom
  EXPECT_TRUE(helpShown);
  EXPECT_GT(middleWithHelp, middleBefore + 1000);
  EXPECT_EQ(middleAfter, middleBefore);  // ? took the help away again
}

// Esc in the move toward element a: the camera goes back to where the tour started,
// and space starts the tour again.
TEST_F(Window, AfterTheEndTheCameraIsTheClosingOneAndSpacePlaysAgain) {
  ryxtour::ViewOptions options;
  options.virtualTime = true;
  Vec start{}, ended{};
  std::string endedCaption, againTitle;
  options.script = [&](ryxtour::render::LiveWindow& w, double ms) {
    if (ms == 16) start = Origin(w);  // the first frame: the tour's starting camera
    if (ms == 1600) w.Inject({TourKey::End});
    if (ms == 2000) {
      ended = Origin(w);
      endedCaption = w.Caption();
      w.Inject({TourKey::PlayPause});
    }
    if (ms == 4400) againTitle = w.Title();
    if (ms == 4800) w.Close();
  };
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ryxtour::ViewCommand(Scenario(), options), ryxtour::kExitOk);
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ended.x, start.x);
  EXPECT_EQ(ended.y, start.y);
  EXPECT_EQ(ended.z, start.z);
  EXPECT_NE(endedCaption.find("ended"), std::string::npos) << endedCaption;
  EXPECT_NE(againTitle.find("#1 a "), std::string::npos) << againTitle;
  EXPECT_NE(said.find("Scene restored"), std::string::npos) << said;
}

}  // namespace

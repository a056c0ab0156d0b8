// The live window (under Xvfb): `view` plays a highlighted tour in a window, its keys
// drive the transport and its title follows the focus; closing the window ends the
// tour with the scene restored and the host objects given back. In virtual time, so
// the script's moments are exact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ProcessTemp.h"
#include "Commands.h"
#include "LiveWindow.h"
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

}  // namespace

#include "ViewCommand.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "Commands.h"
#include "LiveWindow.h"
#include "RyxOrvPlayController.h"
#include "RyxVizViewer.h"
#include "output/DemoPrinter.h"
#include "output/PictureOutput.h"
#include "run/Scene.h"
#include "scenario/ScenarioError.h"
#include "scenario/ScenarioReader.h"

namespace ryxtour {
namespace {

constexpr int kLargestWindow[2] = {1600, 1000};
constexpr double kRefreshMs = 250;  // the window is drawn at least this often

// Ctrl-C, a termination request or a hang-up closes the window as its close button does.
volatile std::sig_atomic_t g_closeRequested = 0;
extern "C" void RequestClose(int) {
  g_closeRequested = 1;
}

// Watches the run: what the window must show again, and whether the tour gave the
// scene and the host objects back.
class ViewObserver : public RunObserver {
 public:
  void OnTourStarting(const Scene& scene) override { scene_ = &scene; }
  void OnNotify(double, Notification, const float*, const int*) override { dirty = true; }
  void OnFrame(double, const RyxVizViewer&) override { dirty = true; }
  void OnEnd(double, const Scene& scene, const RunTotals& totals) override {
    restored = PrintGivenBack(stdout, scene, totals);
  }
  const Scene* scene_ = nullptr;
  bool dirty = true;
  bool restored = false;
};

void Press(RyxOrvPlayController& c, const render::KeyPress& k, bool* paused) {
  switch (k.key) {
    case render::TourKey::PlayPause:
      if (*paused ? c.Play() == S_OK : c.Pause() == S_OK) *paused = !*paused;
      return;
    case render::TourKey::Next:
      c.Next();
      return;
    case render::TourKey::Prev:
      c.Prev();
      return;
    case render::TourKey::Start:
      c.SetPos(0);
      return;
    case render::TourKey::Focus: {
      int focus = k.focus;
      c.SetFocus(focus);
      return;
    }
    case render::TourKey::End:
      c.End();
      return;
  }
}

std::string Title(RyxOrvPlayController& c, const std::vector<std::string>& labels, bool orbit,
                  bool paused) {
  float pos = 0;
  int focus = -1;
  const bool running = c.GetFocus(focus) == S_OK;
  std::string title = "ryx-tour";
  if (!running) return title + " - the tour has ended";
  if (orbit && focus >= 0 && focus < static_cast<int>(labels.size()))
    title += " - " + labels[focus];
  else
    title += " - view " + std::to_string(focus + 1);
  if (c.GetPos(pos) == S_OK)
    title += " - " + std::to_string(static_cast<int>(std::lround(pos * 100))) + "%";
  if (paused) title += " (paused)";
  return title;
}

}  // namespace

int ViewCommand(const std::string& scenarioPath, const ViewOptions& options) {
  Scenario scenario;
  if (!LoadScenario(scenarioPath, scenario)) return kExitBadInput;
  return ViewScenario(scenario, options);
}

int ViewScenario(const Scenario& scenario, const ViewOptions& options) {
  int width = options.width, height = options.height;
  if (width != 0 || height != 0) {
    if (width < 1 || height < 1 || width > render::kMaxPictureSide ||
        height > render::kMaxPictureSide) {
      std::fprintf(stderr, "ryx-tour: the window size %dx%d is out of range (each side 1 to %d)\n",
                   width, height, render::kMaxPictureSide);
      return kExitBadInput;
    }
  } else {
    const double w = std::max(1.0f, scenario.viewer.width),
                 h = std::max(1.0f, scenario.viewer.height);
    const double scale = std::min({1.0, kLargestWindow[0] / w, kLargestWindow[1] / h});
    width = std::max(1, static_cast<int>(w * scale));
    height = std::max(1, static_cast<int>(h * scale));
  }
  render::RenderSettings settings;
  settings.edgesEverywhere = options.edges;
  std::string error;
  std::unique_ptr<render::LiveWindow> window =
      render::LiveWindow::Open(width, height, "ryx-tour", settings, &error);
  if (window == nullptr) return Say(error, kExitBadInput);

  const std::vector<std::string> labels = ElementLabels(scenario);
  const bool orbit = scenario.tours[0].Orbit();
  ViewObserver observer;
  bool paused = false;
  bool failed = false;
  double lastShown = -1e9;
  double clock = 0;  // tour ms as the script sees it
  RunOptions run;
  run.realtime = !options.virtualTime;
  run.pump = [&]() {
    RyxOrvPlayController* controller = RyxOrvPlayController::GetController();
    const RyxVizViewer* viewer = observer.scene_ != nullptr ? observer.scene_->Viewer() : nullptr;
    if (options.script) options.script(*window, clock);
    clock += kPumpSliceMs;
    for (const render::KeyPress& k : window->Poll())
      if (controller != nullptr) Press(*controller, k, &paused);
    if (g_closeRequested != 0) window->Close();
    if (window->Closing() || viewer == nullptr || failed) {
      // The window goes: the tour ends with it, giving the scene back.
      if (controller != nullptr) controller->End();
      return false;
    }
    if (controller != nullptr) window->SetTitle(Title(*controller, labels, orbit, paused));
    if (observer.dirty || clock - lastShown >= kRefreshMs) {
      observer.dirty = false;
      lastShown = clock;
      if (!window->Show(*viewer, &error)) failed = true;
    }
    return true;
  };
  g_closeRequested = 0;
  const auto previousInt = std::signal(SIGINT, RequestClose);
  const auto previousTerm = std::signal(SIGTERM, RequestClose);
  const auto previousHup = std::signal(SIGHUP, RequestClose);
  const int status = RunScenario(scenario, run, {&observer}, &error);
  std::signal(SIGINT, previousInt);
  std::signal(SIGTERM, previousTerm);
  std::signal(SIGHUP, previousHup);
  if (status != kExitOk || failed) return Failed(error);
  return observer.restored ? kExitOk : kExitFailure;
}

}  // namespace ryxtour

#include "ViewCommand.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <optional>

#include "Commands.h"
#include "render/LiveWindow.h"
#include "RyxOrvPlayController.h"
#include "RyxVizViewer.h"
#include "render/Turntable.h"
#include "output/DemoPrinter.h"
#include "output/PictureOutput.h"
#include "run/Scene.h"
#include "run/TourSteps.h"
#include "scenario/ScenarioError.h"
#include "scenario/ScenarioReader.h"

namespace ryxtour {
namespace {

constexpr int kLargestWindow[2] = {1600, 1000};
constexpr double kRefreshMs = 250;  // the window is drawn at least this often
constexpr int kBarWidth = 30;

// Ctrl-C, a termination request or a hang-up closes the window as its close button does.
volatile std::sig_atomic_t g_closeRequested = 0;
// A signal handler may do very little, so it just sets the flag; the pump acts on it in its next
// slice.
extern "C" void RequestClose(int) {
  g_closeRequested = 1;
}

// Watches the run: what the window must show again, the step under way, and whether
// the tour gave the scene and the host objects back.
class ViewObserver : public RunObserver {
 public:
  void OnTourStarting(const Scene& scene) override { scene_ = &scene; }
  void OnNotify(double, Notification, const float*, const int*) override { dirty = true; }
  void OnStep(double, const TourStep& s) override {
    step = s;
    hasStep = true;
    dirty = true;
  }
  void OnFrame(double, const RyxVizViewer&) override { dirty = true; }
  void OnEnd(double, const Scene& scene, const RunTotals& totals) override {
    restored = PrintGivenBack(stdout, scene, totals);
  }
  const Scene* scene_ = nullptr;
  TourStep step;
  bool hasStep = false;
  bool dirty = true;
  bool restored = false;
};

// The world sphere of element `element` of the file's tour (PictureOutput.h); false
// when there is no such element or it is gone.
bool FocusSphere(const Scenario& scenario, const Scene& scene, int element,
                 render::Sphere* sphere) {
  const TourDef& tour = scenario.tours[0];
  if (element < 0 || element >= static_cast<int>(tour.paths.size())) return false;
  return ElementSphere(scene, tour.paths[element], sphere);
}

std::string Title(RyxOrvPlayController& c, const std::vector<std::string>& labels, bool orbit,
                  bool paused) {
  float pos = 0;
  int focus = -1;
  // The result of GetFocus doubles as the test for a running tour.
  const bool running = c.GetFocus(focus) == S_OK;
  std::string title = "ryx-tour";
  if (!running) return title + " - the tour has ended";
  // Element labels fit the focus only in an orbit tour; otherwise the focus is shown as a view
  // number counted from 1, so focus 0 reads "view 1".
  if (orbit && focus >= 0 && focus < static_cast<int>(labels.size()))
    title += " - " + labels[focus];
  else
    title += " - view " + std::to_string(focus + 1);
  if (c.GetPos(pos) == S_OK)
    title += " - " + std::to_string(static_cast<int>(std::lround(pos * 100))) + "%";
  if (paused) title += " (paused)";
  return title;
}

// The caption's two lines: what is in focus, then where the tour is.
void Caption(RyxOrvPlayController& c, const std::vector<std::string>& labels, bool orbit,
             const ViewObserver& seen, bool paused, std::string* top, std::string* bottom) {
  int focus = -1;
  if (c.GetFocus(focus) != S_OK) {
    *top = "The tour has ended: the camera is back where it started.";
    *bottom = "space: play it again   mouse: look around   h: help";
    return;
  }
  const int count = static_cast<int>(labels.size());
  const int element = seen.hasStep ? seen.step.element : (orbit ? focus : -1);
  if (element >= 0 && element < count) {
    const std::string& label = labels[element];
    // The label is "#N path": the path, then N of the count.
    const std::size_t space = label.find(' ');
    *top = (space == std::string::npos ? label : label.substr(space + 1)) + "  (" +
           std::to_string(element + 1) + " of " + std::to_string(count) + ")";
  } else {
    *top = "back to the start";
  }
  if (!orbit && seen.hasStep && seen.step.view >= 0)
    *top += "  " + std::string(StandardViewName(seen.step.view)) + " view";
  float pos = 0;
  c.GetPos(pos);
  const float clamped = std::min(1.0f, std::max(0.0f, pos));
  const int filled = static_cast<int>(std::lround(clamped * kBarWidth));
  *bottom = "[" + std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
            std::to_string(static_cast<int>(std::lround(clamped * 100))) + "%" +
            (paused ? "  paused" : "") + "   h: help";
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
  bool running = false;  // the tour was running at the last look
  bool failed = false;
  bool lost = false;
  double lastShown = -1e9;
  double clock = 0;  // tour ms as the script sees it
  // The camera the tour started from, which its closing step flies back to.
  std::optional<Ryx3DViewpoint> startCamera;
  // The turntable's centre while the user moves the camera; none while the tour plays.
  std::optional<render::Point3> pivot;
  RunOptions run;
  run.realtime = !options.virtualTime;
  // On the wall clock the loop wakes once a refresh of the display (at most 240 a
  // second); in virtual time the slices stay the script's.
  if (!options.virtualTime)
    run.pumpSliceMs = std::clamp(std::floor(1000 / window->RefreshRate()), 4.0, kPumpSliceMs);
  run.pump = [&](RunControl& control) {
    RyxOrvPlayController* controller = RyxOrvPlayController::GetController();
    RyxVizViewer* viewer = observer.scene_ != nullptr ? observer.scene_->Viewer() : nullptr;
    if (!startCamera && viewer != nullptr) startCamera = viewer->GetMain3DViewpoint();
    if (options.script) options.script(*window, clock);
    clock += kPumpSliceMs;
    for (const render::KeyPress& k : window->Poll()) {
      if (controller == nullptr || viewer == nullptr) break;
      int focus = 0;
      const bool tour = controller->GetFocus(focus) == S_OK;
      switch (k.key) {
        case render::TourKey::PlayPause:
          if (!tour) {
            // After the end: the tour again, from the camera as it is now.
            startCamera = viewer->GetMain3DViewpoint();
            if (control.StartTourAgain() == S_OK) paused = false;
          } else if (paused ? controller->Play() == S_OK : controller->Pause() == S_OK) {
            paused = !paused;
          }
          break;
        case render::TourKey::Next:
          controller->Next();
          break;
        case render::TourKey::Prev:
          controller->Prev();
          break;
        case render::TourKey::Start:
          controller->SetPos(0);
          break;
        case render::TourKey::Focus:
          focus = k.focus;
          controller->SetFocus(focus);
          break;
        case render::TourKey::End:
          controller->End();
          break;
        case render::TourKey::Help:
          window->SetHelp(!window->HelpShown());
          break;
      }
      pivot.reset();  // the next drag turns about the focus as it is now
      observer.dirty = true;
    }
    if (g_closeRequested != 0) window->Close();
    lost = window->DisplayLost();
    if (window->Closing() || viewer == nullptr || failed) {
      // The window goes: the tour ends with it, giving the scene back.
      if (controller != nullptr) controller->End();
      return false;
    }
    int focus = 0;
    const bool tour = controller != nullptr && controller->GetFocus(focus) == S_OK;
    if (running && !tour) {
      // Ended, by itself or by Esc: at the closing camera, not wherever End found it.
      if (startCamera) viewer->GetMain3DViewpoint() = *startCamera;
      paused = false;
      pivot.reset();
      observer.dirty = true;
    }
    running = tour;
    // The mouse moves the camera only while the tour does not: paused, or ended.
    const std::vector<render::MouseMove> moves = window->TakeMoves();
    render::Sphere focusSphere;
    const bool hasFocus = tour && observer.hasStep &&
                          FocusSphere(scenario, *observer.scene_, observer.step.element,
                                        &focusSphere);
    if ((paused || !tour) && !moves.empty()) {
      Ryx3DViewpoint& camera = viewer->GetMain3DViewpoint();
      if (!pivot) {
        const RyxMathPointf t = camera.GetTarget();
        pivot = hasFocus ? focusSphere.center : render::Point3{t.x, t.y, t.z};
      }
      for (const render::MouseMove& m : moves) {
        if (m.kind == render::MouseMove::Orbit) render::Orbit(camera, *pivot, m.dx, m.dy);
        if (m.kind == render::MouseMove::Pan)
          render::Pan(camera, *pivot, m.dx, m.dy, std::max(1, window->Height()));
        if (m.kind == render::MouseMove::Zoom) render::Zoom(camera, m.dy);
      }
      observer.dirty = true;
    } else if (!paused && tour) {
      pivot.reset();
    }
    if (controller != nullptr) {
      window->SetTitle(Title(*controller, labels, orbit, paused && tour));
      std::string top, bottom;
      Caption(*controller, labels, orbit, observer, paused && tour, &top, &bottom);
      window->SetCaption(top, bottom);
    }
    if (observer.dirty || clock - lastShown >= kRefreshMs) {
      bool shown = false;
      if (!window->Show(*viewer, hasFocus ? &focusSphere : nullptr, &shown, &error)) failed = true;
      if (shown) {
        observer.dirty = false;
        lastShown = clock;
      }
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
  if (lost) return Failed("the X display went away: the tour was ended");
  return observer.restored ? kExitOk : kExitFailure;
}

}  // namespace ryxtour

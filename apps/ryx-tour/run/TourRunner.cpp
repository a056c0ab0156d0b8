#include "run/TourRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "run/Scene.h"
#include "run/TourWatch.h"
#include "RyxApplication.h"
#include "RyxOrvPlayController.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"

namespace ryxtour {
namespace {

// Without `until`, a run ends one second after the first ReplayDone, and never later
// than one hour of tour time.
constexpr double kAfterReplayDoneMs = 1000;
constexpr double kLongestRunMs = 3600 * 1000;

class Runner : private RunControl {
 public:
  Runner(const Scenario& scenario, const RunOptions& options,
         const std::vector<RunObserver*>& observers)
      : scenario_(scenario), options_(options), observers_(observers) {
    for (const ActionDef& a : scenario.actions) {
      if (a.timed)
        timed_.push_back(&a);
      else
        onNotification_[{static_cast<int>(a.on), a.nth}].push_back(&a);
    }
    std::stable_sort(timed_.begin(), timed_.end(),
                     [](const ActionDef* a, const ActionDef* b) { return a->atMs < b->atMs; });
  }

  int Run(std::string* error) {
    RyxApplication* previous = RyxApplication::MainApplication();
    int status = 0;
    {
      // At another speed than the wall clock's, tour time is virtual and paced (Pace).
      RyxApplication app(options_.realtime && options_.speed == 1 ? RyxClockMode::Real
                                                                  : RyxClockMode::Virtual);
      RyxApplication::SetMainApplication(&app);
      app_ = &app;
      try {
        status = RunInScene(error);
      } catch (const std::exception& e) {
        *error = e.what();
        status = 1;
      }
      Unlisten();
      scene_.reset();  // while `app` still serves the time-outs of a tour that ends now
      RyxApplication::SetMainApplication(previous);
      app_ = nullptr;
    }
    return status;
  }

 private:
  int RunInScene(std::string* error) {
    scene_ = std::make_unique<Scene>(scenario_);
    controller_ = RyxOrvPlayController::GetController();
    if (controller_ == nullptr || controller_->GetCallbackManager() == nullptr) {
      *error = "the tour controller could not be made";
      return 1;
    }
    Listen();
    if (scene_->Viewer() != nullptr)
      scene_->Viewer()->SetRedrawObserver([this](const RyxVizViewer& v) { OnRedraw(v); });

    totals_.liveBefore = RyxGetLiveCounts();
    totals_.sceneBefore = SceneSnapshot(*scene_);
    watch_ = std::make_unique<TourWatch>(*scene_, *controller_, observers_, totals_.sceneBefore);
    WatchStepEnds(true);
    for (RunObserver* o : observers_)
      o->OnTourStarting(*scene_);
    t0_ = app_->NowMs();
    wallStart_ = std::chrono::steady_clock::now();
    totals_.tourStartResult = StartTour(scenario_.tours[0]);
    PlaceRounds();
    for (RunObserver* o : observers_)
      o->OnTourStarted(Now(), totals_.tourStartResult);
    Drive();
    TellEnd();
    return interrupted_ ? kRunInterrupted : 0;
  }

  double Now() const { return app_->NowMs() - t0_; }

  // Timed actions counted in rounds of the file's tour are placed once it has started,
  // from its seconds as the controller times them; a refused start leaves them at atMs.
  void PlaceRounds() {
    int steps = 0;
    float total = 0;
    if (controller_->GetTimeline(steps, total) != S_OK) return;
    bool moved = false;
    for (const ActionDef*& a : timed_) {
      if (a->rounds <= 0) continue;
      placed_.push_back(*a);
      placed_.back().atMs += std::llround(a->rounds * static_cast<double>(total) * 1000);
      a = &placed_.back();
      moved = true;
    }
    if (moved)
      std::stable_sort(timed_.begin(), timed_.end(),
                       [](const ActionDef* a, const ActionDef* b) { return a->atMs < b->atMs; });
  }

  double UntilMs() const {
    return options_.untilMs >= 0 ? options_.untilMs : static_cast<double>(scenario_.untilMs);
  }

  double Deadline() const {
    if (UntilMs() >= 0) return UntilMs();
    if (options_.pump) return kLongestRunMs;
    if (firstReplayDoneMs_ >= 0)
      return std::min(firstReplayDoneMs_ + kAfterReplayDoneMs, kLongestRunMs);
    return kLongestRunMs;
  }

  // The event loop: time-outs in due order, timed actions at their times (after the
  // time-outs due at the same ms), until the deadline, which a first ReplayDone may
  // bring forward. On the wall clock the loop runs in slices of kPumpSliceMs at most,
  // so that an interrupt is seen soon.
  void Drive() {
    std::size_t next = 0;
    for (;;) {
      if (options_.interrupt != nullptr && options_.interrupt->load() != 0) {
        interrupted_ = true;
        return EndEarly();
      }
      for (const RunObserver* o : observers_)
        if (o->Stopping()) return EndEarly();
      while (next < timed_.size() && timed_[next]->atMs <= Now() &&
             timed_[next]->atMs <= Deadline())
        Perform(*timed_[next++]);
      const double now = Now();
      double target = Deadline();
      if (now >= target) {
        totals_.hitCap = UntilMs() < 0 && target >= kLongestRunMs;
        if (options_.endTourAtUntil && options_.untilMs >= 0 && now >= options_.untilMs)
          EndAtUntil();
        return;
      }
      if (next < timed_.size()) target = std::min(target, static_cast<double>(timed_[next]->atMs));
      const double due = app_->NextDueMs();
      if (due >= 0) target = std::min(target, std::max(due - t0_, now));
      if (options_.pump) {
        if (!options_.pump(*this)) return;
        target = std::min(target, Now() + std::max(1.0, options_.pumpSliceMs));
      } else if (due < 0 && next == timed_.size() && UntilMs() < 0 && firstReplayDoneMs_ < 0) {
        // A run that can only wait for the one-hour bound (nothing pending, no tour end
        // to count from: a refused tour start, a tour paused for good) ends now rather
        // than in an hour, in virtual time as on the wall clock.
        return;
      }
      if (options_.realtime) Pace(target);
      app_->RunUntil(t0_ + target);
      watch_->Settled();
    }
  }

  // Realtime runs: brings `target` forward to at most one slice of wall time away,
  // and on a virtual clock (a speed other than 1) waits until the wall clock reaches
  // the tour time `target` divided by the speed. A host running late catches up: the
  // time-outs then fire one after the other at their own tour times.
  void Pace(double& target) {
    if (options_.speed == 1) {
      target = std::min(target, Now() + (options_.pump ? std::max(1.0, options_.pumpSliceMs)
                                                        : kPumpSliceMs));
      return;
    }
    // Virtual clocks move in whole ms: a slice of at least 1 ms, and a whole target.
    target = std::min(target, Now() + std::max(1.0, std::ceil(kPumpSliceMs * options_.speed)));
    std::this_thread::sleep_until(
        wallStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double, std::milli>(target / options_.speed)));
  }

  // The run was interrupted, or an observer cannot go on: no more scenario actions, and
  // the tour is ended as a host command would end it, giving the scene back.
  void EndEarly() {
    timed_.clear();
    onNotification_.clear();
    ActionDef end;
    end.op = Op::End;
    CallTransport(end);
  }

  // The run reached RunOptions::untilMs: a tour still running (GetFocus answers only
  // then) is ended as an interrupt ends it, but the run is not an interrupted one.
  void EndAtUntil() {
    int focus = 0;
    if (controller_->GetFocus(focus) != S_OK) return;
    totals_.endedAtUntil = true;
    timed_.clear();
    onNotification_.clear();
    ActionDef end;
    end.op = Op::End;
    CallTransport(end);
  }

  long StartTourAgain() override { return StartTour(scenario_.tours[0]); }

  // ---- listening

  void Listen() {
    RyxCallbackManager* manager = controller_->GetCallbackManager();
    const char* names[kNotificationCount] = {RyxOrvPlayController::PosChanged(),
                                             RyxOrvPlayController::FocusChanged(),
                                             RyxOrvPlayController::ReplayDone()};
    for (int n = 0; n < kNotificationCount; ++n) {
      subscriptions_[n] = manager->Subscribe(
          names[n],
          [this, n](const char*, void*, RyxNotification*, void*, int) {
            OnNotification(static_cast<Notification>(n));
          },
          nullptr);
    }
  }

  // The watch's own subscription to the end of each step's animation, made after the
  // live counts before the tour start are taken and removed before those after it, so
  // that the counts show only what the tour holds. Made before the tour start, it comes
  // before the controller's in each dispatch.
  void WatchStepEnds(bool on) {
    RyxVizViewer* viewer = scene_ ? scene_->Viewer() : nullptr;
    RyxCallbackManager* manager = viewer != nullptr ? viewer->GetCallbackManager() : nullptr;
    if (on && manager != nullptr) {
      stepEnds_ = manager->Subscribe(
          RyxVizViewer::VIEWER_END_VIEWPOINT_ANIMATION(),
          [this](const char*, void*, RyxNotification*, void*, int) {
            if (listening_) watch_->StepEnding();
          },
          nullptr);
    } else if (!on && stepEnds_ != 0) {
      // A destroyed viewer took the subscription with it.
      if (manager != nullptr) manager->Unsubscribe(stepEnds_);
      stepEnds_ = 0;
    }
  }

  // Stops the trace: nothing that happens while the scene is taken down is reported.
  void Unlisten() {
    listening_ = false;
    WatchStepEnds(false);
    if (scene_ && scene_->Viewer() != nullptr) scene_->Viewer()->SetRedrawObserver(nullptr);
    if (controller_ == nullptr) return;
    RyxCallbackManager* manager = controller_->GetCallbackManager();
    for (int& id : subscriptions_) {
      if (manager != nullptr && id != 0) manager->Unsubscribe(id);
      id = 0;
    }
  }

  void OnNotification(Notification n) {
    if (!listening_) return;
    const double ms = Now();
    float pos = 0;
    int focus = 0;
    const bool hasPos = controller_->GetPos(pos) == S_OK;
    const bool hasFocus = controller_->GetFocus(focus) == S_OK;
    const std::int64_t nth = ++totals_.notifications[static_cast<int>(n)];
    if (n == Notification::ReplayDone && firstReplayDoneMs_ < 0) firstReplayDoneMs_ = ms;
    if (n == Notification::ReplayDone)
      watch_->TourEnded(ms);
    else
      watch_->Look(ms);
    for (RunObserver* o : observers_)
      o->OnNotify(ms, n, hasPos ? &pos : nullptr, hasFocus ? &focus : nullptr);

    auto it = onNotification_.find({static_cast<int>(n), nth});
    if (it != onNotification_.end())
      for (const ActionDef* a : it->second)
        Perform(*a);
  }

  void OnRedraw(const RyxVizViewer& viewer) {
    if (!listening_) return;
    const double ms = Now();
    watch_->Look(ms);
    for (RunObserver* o : observers_)
      o->OnFrame(ms, viewer);
  }

  // ---- actions

  long StartTour(const TourDef& tour) {
    std::vector<RyxRepPath*> objects;
    objects.reserve(tour.paths.size());
    for (const std::vector<int>& names : tour.paths) {
      std::vector<Ryx3DRep*> reps;
      reps.reserve(names.size());
      for (int rep : names)
        reps.push_back(rep < 0 ? nullptr : scene_->Rep(rep));
      objects.push_back(new RyxRepPath(reps));
    }
    list<RyxRepPath> paths;
    for (int entry : tour.entries)
      paths.Append(entry < 0 ? nullptr : objects[entry]);
    RyxVizViewer* viewer = scene_->Viewer();
    watch_->TourStarting(tour);
    const long result =
        controller_->Play(&paths, viewer, tour.loop, tour.highlight,
                          static_cast<RyxOrvPlayController::NavigationMode>(tour.mode));
    watch_->TourStarted(Now(), result);
    // The controller takes the non-null paths once it has a viewer, and deletes them
    // itself when it refuses after that (a table it cannot hold); refused for want of
    // a viewer, it has taken none.
    if (result != S_OK && viewer == nullptr)
      for (RyxRepPath* path : objects)
        delete path;

    ControllerCall call;
    call.op = Op::StartTour;
    call.tour = &tour;
    call.result = result;
    TellCall(call);
    return result;
  }

  void Perform(const ActionDef& a) {
    switch (a.op) {
      case Op::StartTour:
        StartTour(scenario_.tours[a.tour]);
        return;
      case Op::DestroyViewer:
        TellAction(a);
        scene_->DestroyViewer();
        return;
      case Op::DestroyRep:
        TellAction(a);
        scene_->DestroyRep(a.rep);
        return;
      case Op::SendEndOfAnimation: {
        TellAction(a);
        RyxVizViewer* viewer = scene_->Viewer();
        RyxCallbackManager* manager = viewer ? viewer->GetCallbackManager() : nullptr;
        if (manager != nullptr)
          manager->DispatchCallbacks(RyxVizViewer::VIEWER_END_VIEWPOINT_ANIMATION(), nullptr,
                                     nullptr);
        watch_->Settled();
        return;
      }
      default:
        CallTransport(a);
    }
  }

  void CallTransport(const ActionDef& a) {
    long result = E_FAIL;
    float pos = 0;
    int focus = a.focus;
    if (a.op == Op::SetPos || a.op == Op::SetFocus || a.op == Op::Next || a.op == Op::Prev)
      watch_->Seeking();
    switch (a.op) {
      case Op::Play:
        result = controller_->Play();
        break;
      case Op::Pause:
        result = controller_->Pause();
        break;
      case Op::SetPos:
        result = controller_->SetPos(a.pos);
        break;
      case Op::GetPos:
        result = controller_->GetPos(pos);
        break;
      case Op::SetFocus:
        result = controller_->SetFocus(focus);
        break;
      case Op::GetFocus:
        result = controller_->GetFocus(focus);
        break;
      case Op::Next:
        result = controller_->Next();
        break;
      case Op::Prev:
        result = controller_->Prev();
        break;
      case Op::End:
        result = controller_->End();
        break;
      default:
        return;
    }
    watch_->Settled();
    ControllerCall call;
    call.op = a.op;
    call.pos = a.op == Op::GetPos ? pos : a.pos;
    call.focus = a.op == Op::GetFocus ? focus : a.focus;
    call.result = result;
    TellCall(call);
  }

  // ---- telling the observers

  void TellCall(const ControllerCall& call) {
    const double ms = Now();
    for (RunObserver* o : observers_)
      o->OnCall(ms, call);
  }
  void TellAction(const ActionDef& a) {
    const double ms = Now();
    for (RunObserver* o : observers_)
      o->OnAction(ms, a);
  }

  // The end of the run: the summary's figures, then the observers.
  void TellEnd() {
    const double ms = Now();
    WatchStepEnds(false);
    totals_.liveAfter = RyxGetLiveCounts();
    for (RunObserver* o : observers_)
      o->OnEnd(ms, *scene_, totals_);
  }

  const Scenario& scenario_;
  const RunOptions options_;
  const std::vector<RunObserver*> observers_;  // not owned, in the order they are told

  std::vector<const ActionDef*> timed_;  // by time, file order among equal times
  std::deque<ActionDef> placed_;         // the actions counted in rounds, placed
  std::map<std::pair<int, std::int64_t>, std::vector<const ActionDef*>> onNotification_;

  RyxApplication* app_ = nullptr;  // the run's application, on Run's stack
  std::unique_ptr<Scene> scene_;
  RyxOrvPlayController* controller_ = nullptr;  // the process's controller; not owned
  std::unique_ptr<TourWatch> watch_;
  int subscriptions_[kNotificationCount] = {};
  int stepEnds_ = 0;  // the watch's subscription on the viewer
  bool listening_ = true;
  double t0_ = 0;                  // application ms of the tour start
  double firstReplayDoneMs_ = -1;  // ms of the first ReplayDone, -1 before it
  bool interrupted_ = false;       // RunOptions::interrupt ended the run
  // The wall clock at the tour start, which paced runs follow.
  std::chrono::steady_clock::time_point wallStart_;
  RunTotals totals_;
};

}  // namespace

int RunScenario(const Scenario& scenario, const RunOptions& options,
                const std::vector<RunObserver*>& observers, std::string* error) {
  return Runner(scenario, options, observers).Run(error);
}

}  // namespace ryxtour

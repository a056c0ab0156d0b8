// The episode's listeners (which check every notification and at times call back into
// the controller) and its checks: between operations, at every redraw, at the end.
#include <cmath>
#include <sstream>

#include "ControllerProbe.h"
#include "Episode.h"
#include "RyxVizViewer.h"

namespace {

// Listener nesting beyond which listeners only check.
constexpr int kMaxDepth = 3;

template <class T>
bool Finite3(const T& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

template <class T>
std::string Triple(const T& v) {
  std::ostringstream out;
  out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return out.str();
}

// The numbers are the order of Notice and of the `names` table in Listen(); the three have to
// change together.
const char* NoticeName(int notice) {
  return notice == 0 ? "PosChanged" : notice == 1 ? "FocusChanged" : "ReplayDone";
}

}  // namespace

std::string DescribeCounts(const RyxLiveCounts& actual, const RyxLiveCounts& expected) {
  std::ostringstream out;
  auto one = [&](const char* name, long a, long e) {
    if (a != e) out << "  " << name << ": " << a << ", expected " << e << "\n";
  };
  one("reps", actual.reps, expected.reps);
  one("weak references", actual.weakRefs, expected.weakRefs);
  one("materials", actual.materials, expected.materials);
  one("viewpoint copies", actual.viewpointCopies, expected.viewpointCopies);
  one("paths", actual.paths, expected.paths);
  one("counters", actual.counters, expected.counters);
  one("subscriptions", actual.subscriptions, expected.subscriptions);
  one("time-outs", actual.timeOuts, expected.timeOuts);
  one("interfaces", actual.interfaces, expected.interfaces);
  one("commands", actual.commands, expected.commands);
  return out.str();
}

// Sets the tour the episode expects beside what the controller holds, read through Probe, for the
// end of a failure message. Without a controller the first half stands alone.
std::string Episode::TourState() const {
  std::ostringstream out;
  out << "\n  (expected: ";
  if (!tourActive_) {
    out << "no tour";
  } else {
    out << (paused_ ? "paused" : "playing") << " tour of " << shape_.paths << " paths, "
        << (shape_.orbit ? "orbit" : "standard views") << (shape_.loop ? ", loop" : "")
        << (shape_.highlight ? ", highlight" : "") << ", viewer " << SlotOf(tourViewer_);
  }
  if (controller_ != nullptr) {
    RyxOrvPlayController& c = *controller_;
    out << "; controller: " << (Probe::viewer(c) != nullptr ? "tour" : "no tour") << ", step "
        << Probe::currentStep(c) << " of " << Probe::stepCount(c) << ", elapsed "
        << Probe::stepElapsed(c) << " s, "
        << (Probe::animationEndCb(c) ? "subscribed" : "unsubscribed") << ", counter "
        << Probe::timerId(c) << ", snapshot "
        << (Probe::pausedView(c) != nullptr ? "held" : "none");
    if (app_) out << ", tick " << (app_->IsTimeOutPending(34, &c) ? "armed" : "not armed");
  }
  out << ")";
  return out.str();
}

void Episode::Listen() {
  RyxCallbackManager* manager = controller_->GetCallbackManager();
  if (manager == nullptr) return;
  const char* names[] = {RyxOrvPlayController::PosChanged(), RyxOrvPlayController::FocusChanged(),
                         RyxOrvPlayController::ReplayDone()};
  for (int n = 0; n < 3; ++n) {
    // The lambda keeps `this` and its own copy of n, so the subscription must not outlive the
    // episode; the ids are stored for Unlisten().
    subscriptions_.push_back(manager->Subscribe(
        names[n],
        [this, n](const char*, void*, RyxNotification*, void*, int) {
          OnNotice(static_cast<Notice>(n));
        },
        nullptr));
  }
}

void Episode::Unlisten() {
  if (controller_ != nullptr)
    if (RyxCallbackManager* manager = controller_->GetCallbackManager())
      for (int id : subscriptions_)
        manager->Unsubscribe(id);
  // Cleared even when the controller or its manager is gone, so a second call has nothing left to
  // unsubscribe.
  subscriptions_.clear();
}

// Checks a notification against the episode's own model of the tour, updates that model on
// ReplayDone and then lets React() answer. After a failure it only counts, so the first failure is
// not followed by others it caused.
void Episode::OnNotice(Notice notice) {
  ++notices_;
  if (failed_) return;
  if (pausedRuns_ > 0 && paused_ && tourActive_)
    Fail(std::string("a paused tour sent ") + NoticeName(static_cast<int>(notice)) +
         " while the event loop ran" + TourState());
  RyxOrvPlayController& c = *controller_;
  switch (notice) {
    case Notice::PosChanged: {
      // Lies outside [0, 1], so a GetPos that returns S_OK without writing a position is caught by
      // the range test; the negated form of that test also catches NaN.
      float pos = -7;
      if (!tourActive_) Fail("PosChanged without a running tour" + TourState());
      if (c.GetPos(pos) != S_OK)
        Fail("PosChanged was sent but GetPos refuses");
      else if (!(pos >= 0.0f && pos <= 1.0f))
        Fail("PosChanged reported the position " + std::to_string(pos) + ", outside [0, 1]" +
             TourState());
      break;
    }
    case Notice::FocusChanged: {
      int focus = -99;
      // Ordered as a chain: GetFocus is asked only once a running tour with highlight is
      // established, and the first mismatch ends the chain.
      if (!tourActive_)
        Fail("FocusChanged without a running tour" + TourState());
      else if (!shape_.highlight)
        Fail("FocusChanged in a tour without highlight" + TourState());
      else if (c.GetFocus(focus) != S_OK)
        Fail("FocusChanged was sent but GetFocus refuses" + TourState());
      else if (focus < 0 || focus > shape_.LastFocus())
        Fail("FocusChanged with focus " + std::to_string(focus) + ", which no step has");
      break;
    }
    case Notice::ReplayDone: {
      int focus = 0;
      if (!tourActive_)
        Fail("ReplayDone without a running tour: a second ReplayDone for one tour start" +
             TourState());
      // The controller has to let go of its step before it sends ReplayDone, so GetFocus must
      // refuse by now.
      if (c.GetFocus(focus) == S_OK)
        Fail("ReplayDone was sent but the controller still has a running step" + TourState());
      // Cleared before React(), whose operation may start the next tour, and so that a second
      // ReplayDone for this tour fails the test above.
      tourActive_ = false;
      paused_ = false;
      tourViewer_ = nullptr;
      ++replayDones_;
      break;
    }
  }
  if (!failed_) React(notice);
}

// Now and then answers a notification with an operation from inside the callback. That operation
// can cause notifications of its own and come back here, which `depth_` bounds: at depths 0 to 2 a
// listener may act, at 3 it no longer does.
void Episode::React(Notice notice) {
  if (quiet_ || depth_ >= kMaxDepth || !options_.classes(OpClass::Listeners)) return;
  // Percentages in the order of Notice: 4 for PosChanged, 30 for FocusChanged, 35 for ReplayDone.
  static const int kChance[] = {4, 30, 35};
  if (!rng_.Percent(kChance[static_cast<int>(notice)])) return;
  ++depth_;
  const OpClass op = DrawOp(true);
  prefix_ += std::string("on ") + NoticeName(static_cast<int>(notice)) + ": ";
  DoOp(op);
  prefix_.clear();
  --depth_;
}

// Gathers the values that are infinite or NaN before failing, so one message shows the whole
// broken camera.
void Episode::CheckCamera(const RyxVizViewer& viewer, const char* when) {
  if (failed_) return;
  if (pausedRuns_ > 0 && paused_ && tourActive_ && &viewer == tourViewer_)
    Fail("a paused tour drew a frame while the event loop ran" + TourState());
  const Ryx3DViewpoint& vp = viewer.GetMain3DViewpoint();
  std::string bad;
  if (!Finite3(vp.GetOrigin())) bad += " origin " + Triple(vp.GetOrigin());
  if (!Finite3(vp.GetTarget())) bad += " target " + Triple(vp.GetTarget());
  if (!Finite3(vp.GetSightDirection())) bad += " sight " + Triple(vp.GetSightDirection());
  if (!Finite3(vp.GetUpDirection())) bad += " up " + Triple(vp.GetUpDirection());
  if (!Finite3(vp.GetProjectionDirection()))
    bad += " projection direction " + Triple(vp.GetProjectionDirection());
  if (!std::isfinite(vp.GetZoom())) bad += " zoom " + std::to_string(vp.GetZoom());
  if (!std::isfinite(vp.GetAngle())) bad += " angle " + std::to_string(vp.GetAngle());
  if (!bad.empty())
    Fail("a camera that is not finite was written to viewer " + std::to_string(SlotOf(&viewer)) +
         " (seen at " + when + "):" + bad + TourState());
}

// `r` is the result of a GetPos. It must succeed once a tour was started and refuse before that;
// Either, left by a refused start, takes the first answer and holds later ones to it.
void Episode::CheckPosReading(const std::string& who, long r) {
  if (r == kEscaped) return;  // reported already
  if (posReading_ == PosReading::Either) {
    // Settled: the tour's length stays as the refused start left it until the next one.
    posReading_ = r == S_OK ? PosReading::Given : PosReading::Refused;
    return;
  }
  const bool given = posReading_ == PosReading::Given;
  if ((r == S_OK) != given)
    Fail(who + (r == S_OK ? " succeeds" : " refuses") + " although " +
         (given ? "a tour was started" : "no tour was started"));
}

void Episode::CheckBetweenOps() {
  for (RyxVizViewer* viewer : viewers_)
    if (viewer != nullptr) CheckCamera(*viewer, "the end of an operation");
  float pos = -7;
  const long r = controller_->GetPos(pos);
  CheckPosReading("GetPos", r);
  if (!failed_ && r == S_OK && !(pos >= 0.0f && pos <= 1.0f))
    Fail("GetPos gives " + std::to_string(pos) + ", outside [0, 1]" + TourState());
  // Compares presence and viewer: a tour running on another viewer than expected fails as much as
  // a missing or a surplus one.
  const RyxVizViewer* running = Probe::viewer(*controller_);
  if ((running != nullptr) != tourActive_ || (tourActive_ && running != tourViewer_))
    Fail("the controller's tour is not the one expected" + TourState());
}

void Episode::CheckAtEnd() {
  // Keeps React() from acting, or the ReplayDone of End() could start a new tour and the scene
  // would not come to rest.
  quiet_ = true;
  if (tourActive_) {
    Log("End() (the episode is over)");
    // End() has to send ReplayDone before it returns, which shows as a changed count.
    const long done = replayDones_;
    const long r = Call("End()", [&] { return controller_->End(); });
    Expect("End()", r, S_OK);
    if (!failed_ && replayDones_ == done) Fail("End() returned S_OK but sent no ReplayDone");
  }
  if (failed_) return;
  Log("RunUntilIdle() from t=" + std::to_string(static_cast<long>(app_->NowMs())));
  Call("the event loop", [&] {
    app_->RunUntilIdle(app_->NowMs() + 600000.0);
    return S_OK;
  });
  if (failed_) return;
  if (app_->PendingTimeOutCount() != 0)
    Fail("time-outs still pending ten minutes after the tour ended: " +
         std::to_string(app_->PendingTimeOutCount()) + TourState());
  const std::string scene = scene_.Compare(expected_, scene_.Capture(viewers_));
  if (!scene.empty()) Fail("after the tour the scene is not as it was before:\n" + scene);
  const std::string materials = scene_.CheckMaterialReferences();
  if (!materials.empty()) Fail("after the tour material references are off:\n" + materials);
  // Not the plain baseline: reps destroyed during the episode and materials no longer in the scene
  // do not come back. With 5 materials at the start and 4 distinct ones now, one fewer is
  // expected.
  RyxLiveCounts expected = baseline_;
  expected.reps -= repsDestroyed_;
  expected.materials -= materialsAtStart_ - scene_.DistinctMaterials();
  const RyxLiveCounts now = RyxGetLiveCounts();
  if (now != expected)
    Fail("after the tour the host's live objects are not back to before:\n" +
         DescribeCounts(now, expected));
}

// The episode's operations: each draws its arguments, says in the log what it does,
// calls the controller (or the host) and checks the result code against what the tour
// as expected allows.
#include <cxxabi.h>

#include <climits>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <sstream>

#include "ArrayFailure.h"
#include "ControllerProbe.h"
#include "Episode.h"
#include "RyxCommand.h"
#include "RyxVizViewer.h"

namespace {

const char* ResultName(long r) {
  return r == S_OK ? "S_OK" : r == E_FAIL ? "E_FAIL" : r == Episode::kEscaped ? "(threw)" : "(other)";
}

std::string Num(double v) {
  std::ostringstream out;
  out.precision(9);
  out << v;
  return out.str();
}

std::string Demangled(const char* mangled) {
  int status = 0;
  char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = status == 0 && name != nullptr ? name : mangled;
  std::free(name);
  return out;
}

const char* KindName(RyxAllocKind kind) {
  return kind == RyxAllocKind::Command         ? "Command"
         : kind == RyxAllocKind::ViewpointCopy ? "ViewpointCopy"
                                               : "CreateRep";
}

}  // namespace

long Episode::Call(const char* what, const std::function<long()>& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    Fail(std::string("an exception escaped from ") + what + ": " + e.what());
  } catch (...) {
    Fail(std::string("an exception of unknown type escaped from ") + what);
  }
  return kEscaped;
}

void Episode::Expect(const char* what, long result, long expected) {
  if (result == kEscaped || result == expected) return;
  // A call may refuse for want of memory (a snapshot, a bag that cannot be made).
  if (result == E_FAIL && hostFailureArmed_) {
    if (refusalToExplain_.empty())
      refusalToExplain_ = std::string(what) + " returned E_FAIL, expected S_OK" + TourState();
    return;
  }
  Fail(std::string(what) + " returned " + ResultName(result) + ", expected " +
       ResultName(expected) + TourState());
}

void Episode::Result(long before, const char* what, long result) {
  if (log_.Count() == before)
    log_.AppendToLast(std::string(" -> ") + ResultName(result));
  else
    Log(std::string("<- ") + what + " " + ResultName(result));
}

OpClass Episode::DrawOp(bool reaction) {
  static const int kTopLevel[kOpClassCount] = {8, 7, 7, 9, 3, 5, 3, 5, 5, 3, 25, 4, 2, 4, 5, 3, 0, 0};
  static const int kReaction[kOpClassCount] = {10, 7, 10, 8, 2, 4, 2, 3, 3, 12, 0, 4, 3, 4, 3, 2, 0, 12};
  const int* table = reaction ? kReaction : kTopLevel;
  if (!reaction && !tourActive_ && options_.classes(OpClass::Start) && rng_.Percent(50))
    return OpClass::Start;
  std::vector<int> weights(kOpClassCount);
  int total = 0;
  for (int i = 0; i < kOpClassCount; ++i) {
    weights[static_cast<size_t>(i)] = options_.classes(static_cast<OpClass>(i)) ? table[i] : 0;
    total += weights[static_cast<size_t>(i)];
  }
  if (total == 0) return OpClass::Count;
  return static_cast<OpClass>(rng_.Weighted(weights));
}

void Episode::TopLevelOp() {
  DoOp(DrawOp(false));
}

void Episode::DoOp(OpClass op) {
  switch (op) {
    case OpClass::Start:
      return OpStart();
    case OpClass::Play:
      return OpPlay();
    case OpClass::Pause:
      return OpPause();
    case OpClass::SetPos:
      return OpSetPos();
    case OpClass::GetPos:
      return OpGetPos();
    case OpClass::SetFocus:
      return OpSetFocus();
    case OpClass::GetFocus:
      return OpGetFocus();
    case OpClass::Next:
      return OpNextPrev(true);
    case OpClass::Prev:
      return OpNextPrev(false);
    case OpClass::End:
      return OpEnd();
    case OpClass::Run:
      return OpRun(false);
    case OpClass::NestedLoop:
      return OpRun(true);
    case OpClass::Dispatch:
      return OpDispatch();
    case OpClass::DestroyViewer:
      return OpDestroyViewer();
    case OpClass::DestroyRep:
      return OpDestroyRep();
    case OpClass::AllocFailure:
      return OpAllocFailure();
    case OpClass::ArrayFailure:
      return OpArrayFailure();
    case OpClass::Listeners:
    case OpClass::Count:
      Log("(no operation class is enabled)");
      return;
  }
}

void Episode::OpStart() {
  ForgetDeletedPaths();
  enum { kNew, kSame, kSameAndNew, kEmpty, kNullsOnly, kNullList, kNullViewer, kOtherViewer };
  const int variant = rng_.Weighted({50, 20, 12, 3, 4, 3, 3, 5});
  int slot = rng_.Percent(80) ? 0 : 1;
  const int tourSlot = SlotOf(tourViewer_);
  if (variant == kOtherViewer && tourSlot >= 0) slot = 1 - tourSlot;
  RyxVizViewer* viewer = variant == kNullViewer ? nullptr : viewers_[slot];

  list<RyxRepPath> paths;
  std::vector<RyxRepPath*> fresh;
  auto addNew = [&] {
    RyxRepPath* path = NewPath(slot);
    fresh.push_back(path);
    paths.Append(path);
  };
  auto addHeld = [&](int extraNew) {
    std::vector<RyxRepPath*> held = HeldUsablePaths();
    if (rng_.Percent(30))
      for (size_t i = held.size(); i > 1; --i)
        std::swap(held[i - 1], held[static_cast<size_t>(rng_.Below(static_cast<int>(i)))]);
    for (RyxRepPath* path : held) {
      if (rng_.Percent(15)) continue;
      paths.Append(path);
      if (rng_.Percent(10)) paths.Append(rng_.Percent(50) ? path : nullptr);
    }
    for (int k = 0; k < extraNew; ++k)
      addNew();
    if (paths.Size() == 0) addNew();
  };
  switch (variant) {
    case kNew:
    case kNullList:
    case kNullViewer: {
      const int k = variant != kNew ? rng_.Between(1, 3)
                    : rng_.Percent(12) ? rng_.Between(10, 14)
                                       : rng_.Between(1, 9);
      for (int i = 0; i < k; ++i) {
        const int r = rng_.Below(100);
        if (r < 75 || paths.Size() == 0)
          addNew();
        else if (r < 87)
          paths.Append(paths[rng_.Below(paths.Size())]);  // the same path again
        else
          paths.Append(nullptr);
      }
      break;
    }
    case kSame:
    case kOtherViewer:
      addHeld(0);
      break;
    case kSameAndNew:
      addHeld(rng_.Between(1, 3));
      break;
    case kEmpty:
      break;
    case kNullsOnly:
      for (int i = rng_.Between(1, 3); i > 0; --i)
        paths.Append(nullptr);
      break;
  }
  const bool loop = rng_.Percent(30);
  const bool highlight = rng_.Percent(65);
  static const int kModes[] = {1, 1, 1, 0, 0, 2, -1, 7};
  const int mode = kModes[rng_.Below(8)];

  // The distinct non-null paths: the tour's length.
  std::vector<const RyxRepPath*> distinct;
  for (int i = 0; i < paths.Size(); ++i)
    if (paths[i] != nullptr && std::find(distinct.begin(), distinct.end(), paths[i]) == distinct.end())
      distinct.push_back(paths[i]);
  const int n = static_cast<int>(distinct.size());

  std::string line = "Start(";
  line += variant == kNullViewer ? "no viewer" : "viewer " + std::to_string(slot);
  line += std::string(loop ? ", loop" : "") + (highlight ? ", highlight" : "") + ", mode " +
          std::to_string(mode) + ": ";
  line += variant == kNullList ? "no list" : "[";
  if (variant != kNullList) {
    for (int i = 0; i < paths.Size(); ++i)
      line += (i ? " " : "") + PathName(paths[i]);
    line += "]";
  }
  Log(line + ")");

  // No tour starts on a viewer that is being destroyed; like a null list or viewer, it
  // changes nothing and leaves the paths to the caller.
  const bool refusedOutright = variant == kNullList || viewer == nullptr || dying_[slot];
  const std::vector<RyxRepPath*> heldBefore = HeldPaths();
  const bool activeBefore = tourActive_;
  const long livePathsBefore = RyxGetLiveCounts().paths;
  // The expectation is set before the call: its listeners already see the new tour.
  long generation = tourGeneration_;
  if (!refusedOutright) {
    if (n > 0) {
      tourActive_ = true;
      paused_ = false;
      everStarted_ = true;
      shape_ = TourShape::Of(n, mode, loop, highlight);
      tourViewer_ = viewer;
      ++tourStarts_;
      generation = ++tourGeneration_;
    } else {
      tourActive_ = false;  // the tour start cleans up before it looks at the paths
      tourViewer_ = nullptr;
    }
  }
  const long failuresBefore = ControllerArrayFailures();
  const long logBefore = log_.Count();
  const long r = Call("Play(paths, viewer, loop, highlight, mode)", [&] {
    return controller_->Play(variant == kNullList ? nullptr : &paths, viewer, loop ? 1 : 0,
                             highlight ? 1 : 0,
                             static_cast<RyxOrvPlayController::NavigationMode>(mode));
  });
  Result(logBefore, "Start", r);
  if (failed_) return;

  if (refusedOutright) {
    const char* why = viewer != nullptr ? "on a viewer being destroyed" : "with a null list or viewer";
    Expect((std::string("Play(paths, viewer, ...) ") + why).c_str(), r, E_FAIL);
    if (failed_) return;
    if (HeldPaths() != heldBefore || tourActive_ != activeBefore) {
      Fail(std::string("a tour start refused ") + why + " changed the tour" + TourState());
      return;
    }
    // The refused list's paths stay the caller's.
    if (RyxGetLiveCounts().paths != livePathsBefore) {
      Fail(std::string("a tour start refused ") + why + " deleted " +
           std::to_string(livePathsBefore - RyxGetLiveCounts().paths) +
           " of the caller's paths, which stay the caller's");
      return;
    }
    for (RyxRepPath* path : fresh) {
      pathReps_.erase(path);
      pathNumbers_.erase(path);
      delete path;
    }
  } else if (n > 0) {
    // A tour that cannot be held in memory is refused, its paths deleted.
    const bool outOfMemory = ControllerArrayFailures() != failuresBefore;
    if (r == E_FAIL && (outOfMemory || hostFailureArmed_)) {
      if (!outOfMemory && refusalToExplain_.empty())
        refusalToExplain_ = "Play(paths, viewer, ...) returned E_FAIL, expected S_OK";
      if (tourGeneration_ == generation) {
        tourActive_ = false;
        tourViewer_ = nullptr;
      }
    } else {
      Expect("Play(paths, viewer, ...)", r, S_OK);
    }
  } else {
    Expect("Play(paths, viewer, ...) without a non-null path", r, E_FAIL);
  }
  ForgetDeletedPaths();
}

void Episode::OpPlay() {
  Log("Play()");
  const long expected = tourActive_ ? S_OK : E_FAIL;
  if (tourActive_) paused_ = false;
  const long before = log_.Count();
  const long r = Call("Play()", [&] { return controller_->Play(); });
  Result(before, "Play", r);
  Expect("Play()", r, expected);
}

void Episode::OpPause() {
  Log("Pause()");
  const long expected = tourActive_ ? S_OK : E_FAIL;
  if (tourActive_) paused_ = true;
  const long before = log_.Count();
  const long r = Call("Pause()", [&] { return controller_->Pause(); });
  Result(before, "Pause", r);
  Expect("Pause()", r, expected);
}

void Episode::OpSetPos() {
  float pos = 0;
  const float last = shape_.LastEnd();
  switch (rng_.Weighted({40, 15, 8, 5, 8, 3, 4, 3, 3, 5})) {
    case 0:
      pos = rng_.Uniform(0.0f, last > 0 ? last : 1.0f);
      break;
    case 1: {  // a step's end, or just beside it
      pos = shape_.endPos.empty() ? 0.5f : rng_.Pick(shape_.endPos);
      const int side = rng_.Below(3);
      if (side == 1) pos = std::nextafter(pos, -1.0f);
      if (side == 2) pos = std::nextafter(pos, 2.0f);
      break;
    }
    case 2:
      pos = last + rng_.Uniform(0.0f, 0.5f);
      break;
    case 3:
      pos = 1.0f;
      break;
    case 4:
      pos = -rng_.Uniform(1e-6f, 1.0f);
      break;
    case 5:
      pos = -0.0f;
      break;
    case 6:
      pos = std::numeric_limits<float>::quiet_NaN();
      break;
    case 7:
      pos = std::numeric_limits<float>::infinity();
      break;
    case 8:
      pos = -std::numeric_limits<float>::infinity();
      break;
    default:
      pos = std::numeric_limits<float>::denorm_min() * static_cast<float>(rng_.Between(0, 3));
      break;
  }
  Log("SetPos(" + Num(pos) + ")");
  const long expected = tourActive_ && shape_.FindStepByPos(pos) >= 0 ? S_OK : E_FAIL;
  const long before = log_.Count();
  const long r = Call("SetPos", [&] { return controller_->SetPos(pos); });
  Result(before, "SetPos", r);
  // A negative position lands in step 0; minus infinity may be refused as well, since no
  // time into the step corresponds to it.
  if (!(std::isinf(pos) && pos < 0 && r == E_FAIL))
    Expect(("SetPos(" + Num(pos) + ")").c_str(), r, expected);
}

void Episode::OpGetPos() {
  Log("GetPos()");
  float pos = -7;
  const long r = Call("GetPos", [&] { return controller_->GetPos(pos); });
  log_.AppendToLast(std::string(" -> ") + ResultName(r) + (r == S_OK ? " " + Num(pos) : ""));
  Expect("GetPos", r, everStarted_ ? S_OK : E_FAIL);
  if (r == S_OK && !(pos >= 0.0f && pos <= 1.0f))
    Fail("GetPos gave " + Num(pos) + ", outside [0, 1]");
}

void Episode::OpSetFocus() {
  int focus = rng_.Percent(92) ? rng_.Between(-3, 10) : (rng_.Percent(50) ? INT_MIN : INT_MAX);
  const int asked = focus;
  Log("SetFocus(" + std::to_string(focus) + ")");
  const bool found = tourActive_ && focus >= 0 && focus <= 6 && shape_.HasFocus(focus);
  const long before = log_.Count();
  const long r = Call("SetFocus", [&] { return controller_->SetFocus(focus); });
  Result(before, "SetFocus", r);
  Expect(("SetFocus(" + std::to_string(asked) + ")").c_str(), r, found ? S_OK : E_FAIL);
  if (focus != asked) Fail("SetFocus wrote to its argument");
}

void Episode::OpGetFocus() {
  Log("GetFocus()");
  int focus = -99;
  const long r = Call("GetFocus", [&] { return controller_->GetFocus(focus); });
  log_.AppendToLast(std::string(" -> ") + ResultName(r) +
                    (r == S_OK ? " " + std::to_string(focus) : ""));
  if (!tourActive_) Expect("GetFocus without a tour", r, E_FAIL);
  if (r == S_OK && (focus < 0 || focus > shape_.LastFocus()))
    Fail("GetFocus gave " + std::to_string(focus) + ", which no step of the tour has");
  if (r != S_OK && focus != -99) Fail("GetFocus refused but wrote to its argument");
}

void Episode::OpNextPrev(bool next) {
  const char* name = next ? "Next()" : "Prev()";
  Log(name);
  int focus = 0;
  long expected = E_FAIL;
  if (Call("GetFocus", [&] { return controller_->GetFocus(focus); }) == S_OK && tourActive_) {
    int target = next ? focus + 1 : focus - 1;
    if (next && target > 6 && shape_.loop) target = 0;
    if (!next && target < 0 && shape_.loop) target = 6;
    if (target >= 0 && target <= 6 && shape_.HasFocus(target)) expected = S_OK;
  }
  const long before = log_.Count();
  const long r = Call(name, [&] { return next ? controller_->Next() : controller_->Prev(); });
  Result(before, name, r);
  Expect(name, r, expected);
}

void Episode::OpEnd() {
  Log("End()");
  const bool active = tourActive_;
  const long done = replayDones_;
  const long before = log_.Count();
  const long r = Call("End()", [&] { return controller_->End(); });
  Result(before, "End", r);
  Expect("End()", r, active ? S_OK : E_FAIL);
  if (failed_) return;
  if (active && replayDones_ == done) Fail("End() returned S_OK but sent no ReplayDone");
  if (!active && replayDones_ != done) Fail("End() without a tour sent ReplayDone");
}

void Episode::OpRun(bool nested) {
  double ms = 0;
  double late = 0;
  if (nested) {
    ms = rng_.Between(0, 1500);
  } else {
    switch (rng_.Weighted({40, 40, 15, 5})) {
      case 0:
        ms = rng_.Between(0, 100);
        break;
      case 1:
        ms = rng_.Between(100, 3000);
        break;
      case 2:
        ms = rng_.Between(3000, 40000);
        break;
      default:  // a busy host: the next tick comes late
        late = rng_.Between(100, 10000);
        ms = rng_.Between(0, 100);
        break;
    }
  }
  std::string line = nested ? "RunEventLoop(" : "Run(";
  line += (late > 0 ? "late by " + Num(late) + " ms, then " : "") + Num(ms) + " ms) from t=" +
          Num(app_->NowMs());
  Log(line);
  const bool wasPaused = tourActive_ && paused_;
  const bool wasPlaying = tourActive_ && !paused_ && !nested && ms + late >= 100;
  RyxVizViewer* viewer = tourViewer_;
  const int redraws = viewer != nullptr ? viewer->GetRedrawCount() : 0;
  const long notices = notices_;
  const long starts = tourStarts_;
  // While the loop runs on a paused tour, a frame or a notification fails the episode
  // where it happens (CheckCamera, OnNotice), with the stack that led to it.
  if (wasPaused) ++pausedRuns_;
  Call("the event loop", [&] {
    if (late > 0) app_->AdvanceClock(late);
    app_->RunFor(ms);
    return S_OK;
  });
  if (wasPaused) --pausedRuns_;
  if (failed_) return;
  // No notification came, so no listener ran: the viewer is the one from before.
  const bool quietRun = notices_ == notices && tourStarts_ == starts;
  if (wasPaused && !quietRun)
    Fail("a paused tour sent notifications while the event loop ran" + TourState());
  else if (wasPaused && viewer != nullptr && viewer->GetRedrawCount() != redraws)
    Fail("a paused tour drew " + std::to_string(viewer->GetRedrawCount() - redraws) +
         " frames while the event loop ran" + TourState());
  else if (wasPlaying && quietRun && viewer != nullptr && viewer->GetRedrawCount() == redraws)
    Fail("a playing tour drew no frame in " + Num(ms + late) + " ms" + TourState());
}

void Episode::OpDispatch() {
  int slot = SlotOf(tourViewer_);
  if (slot < 0 || rng_.Percent(25)) slot = rng_.Below(2);
  Log("Dispatch(VIEWER_END_VIEWPOINT_ANIMATION on viewer " + std::to_string(slot) + ")");
  RyxVizViewer* viewer = viewers_[slot];
  Call("a dispatch of VIEWER_END_VIEWPOINT_ANIMATION", [&] {
    if (RyxCallbackManager* manager = viewer->GetCallbackManager())
      manager->DispatchCallbacks(RyxVizViewer::VIEWER_END_VIEWPOINT_ANIMATION(), nullptr, nullptr);
    return S_OK;
  });
}

void Episode::OpDestroyViewer() {
  int slot = SlotOf(tourViewer_);
  if (slot < 0 || rng_.Percent(30)) slot = rng_.Below(2);
  if (dying_[slot]) slot = 1 - slot;
  if (dying_[slot]) {
    Log("DestroyViewer: both viewers are being destroyed already");
    return;
  }
  Log("DestroyViewer(" + std::to_string(slot) + ") and make a new one");
  RyxVizViewer* viewer = viewers_[slot];
  const bool tourHere = tourActive_ && tourViewer_ == viewer;
  const long done = replayDones_;
  dying_[slot] = true;
  Call("the viewer's destruction", [&] {
    delete viewer;
    return S_OK;
  });
  dying_[slot] = false;
  // Compared before a new viewer can take the old one's address.
  const bool orphaned = tourActive_ && tourViewer_ == viewer;
  viewers_[slot] = nullptr;
  MakeViewer(slot);
  if (failed_) return;
  if (tourHere && replayDones_ == done)
    Fail("the tour's viewer was destroyed and no ReplayDone came");
  if (orphaned) {
    Fail("a tour runs on the destroyed viewer " + std::to_string(slot) +
         " (a listener started it while the viewer was being destroyed)" + TourState());
    tourViewer_ = nullptr;
  }
}

void Episode::OpDestroyRep() {
  ForgetDeletedPaths();
  std::vector<int> candidates;
  const std::vector<SceneNode>& nodes = scene_.Nodes();
  auto idOf = [&](const Ryx3DRep* rep) {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].alive && nodes[i].rep == rep) return static_cast<int>(i);
    return -1;
  };
  const int kind = rng_.Weighted({15, 25, 20, 20, 20});
  const char* what = "a rep";
  if (kind == 0 && controller_ != nullptr) {  // the leaf in focus
    const int id = idOf(Probe::focusRep(*controller_));
    if (id >= 0) candidates.push_back(id);
    what = "the leaf in focus";
  } else if (kind == 1 || kind == 2) {  // the leaf of a path of the tour, or a bag above it
    for (RyxRepPath* path : HeldPaths()) {
      const auto it = pathReps_.find(path);
      if (it == pathReps_.end() || it->second.empty()) continue;
      const std::vector<int>& ids = it->second;
      if (kind == 1 && nodes[static_cast<size_t>(ids.back())].alive) candidates.push_back(ids.back());
      if (kind == 2)
        for (size_t k = 0; k + 1 < ids.size(); ++k)
          if (nodes[static_cast<size_t>(ids[k])].alive) candidates.push_back(ids[k]);
    }
    what = kind == 1 ? "the leaf of a tour path" : "a bag above a tour leaf";
  } else if (kind == 3) {  // a top-level bag (ghosted when the tour highlights)
    for (int s = 0; s < 2; ++s)
      for (int id : scene_.TopLevel(s))
        if (nodes[static_cast<size_t>(id)].kind != NodeKind::Rep) candidates.push_back(id);
    what = "a top-level bag";
  }
  if (candidates.empty()) {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].alive) candidates.push_back(static_cast<int>(i));
    what = "a rep";
  }
  if (candidates.empty()) {
    Log("DestroyRep: no rep is left");
    return;
  }
  const int id = rng_.Pick(candidates);
  Log(std::string("DestroyRep(") + nodes[static_cast<size_t>(id)].name + ", " + what + ")");
  Call("DestroyRep", [&] {
    scene_.Destroy(id, expected_);
    return S_OK;
  });
  ++repsDestroyed_;
}

bool Episode::DrainAllocationFailure(RyxAllocKind kind) {
  switch (kind) {
    case RyxAllocKind::Command: {
      RyxCommand* command = new RyxCommand(nullptr, nullptr);
      delete command;
      return command != nullptr;
    }
    case RyxAllocKind::ViewpointCopy: {
      Ryx3DViewpoint* copy = new Ryx3DViewpoint();
      if (copy != nullptr) copy->Release();
      return copy != nullptr;
    }
    case RyxAllocKind::CreateRep: {
      Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
      if (bag != nullptr) bag->DestroyRep();
      return bag != nullptr;
    }
  }
  return true;
}

OpClass Episode::DrawWrappedOp(OpClass preferred) {
  OpClass op = OpClass::Count;
  if (rng_.Percent(60) && options_.classes(preferred)) op = preferred;
  for (int tries = 0; tries < 8 && (op == OpClass::Count || op == OpClass::AllocFailure ||
                                    op == OpClass::ArrayFailure);
       ++tries)
    op = DrawOp(depth_ > 0);
  return op == OpClass::AllocFailure || op == OpClass::ArrayFailure ? OpClass::Count : op;
}

void Episode::OpAllocFailure() {
  static const RyxAllocKind kKinds[] = {RyxAllocKind::Command, RyxAllocKind::ViewpointCopy,
                                        RyxAllocKind::CreateRep};
  static const OpClass kPreferred[] = {OpClass::Start, OpClass::Pause, OpClass::Start};
  const int k = rng_.Below(3);
  OpClass op = DrawWrappedOp(kPreferred[k]);
  if (k == 1 && op == OpClass::Pause && options_.classes(OpClass::SetPos) && rng_.Percent(50))
    op = OpClass::SetPos;
  // Each armed failure explains the refusals made while it is armed; one armed from a
  // listener inside another's operation sets the outer one's aside meanwhile.
  const bool outerArmed = hostFailureArmed_;
  std::string outerRefusal;
  outerRefusal.swap(refusalToExplain_);
  RyxFailNextAllocation(kKinds[k]);
  hostFailureArmed_ = true;
  prefix_ += std::string("[the next ") + KindName(kKinds[k]) + " allocation fails] ";
  if (op == OpClass::Count)
    Log("(nothing)");
  else
    DoOp(op);
  prefix_.clear();
  const bool used = DrainAllocationFailure(kKinds[k]);
  if (!refusalToExplain_.empty() && !used)
    Fail(refusalToExplain_ + "\n  (the allocation failure armed before it was never used)");
  hostFailureArmed_ = outerArmed;
  refusalToExplain_.swap(outerRefusal);
}

void Episode::OpArrayFailure() {
  const int k = rng_.Between(1, 6);
  const OpClass op = DrawWrappedOp(OpClass::Start);
  ArmControllerArrayFailure(k);
  prefix_ += "[the controller's array allocation #" + std::to_string(k) + " fails] ";
  if (op == OpClass::Count)
    Log("(nothing)");
  else
    DoOp(op);
  prefix_.clear();
  if (DisarmControllerArrayFailure())
    Log(std::string("(an array allocation failed in ") + Demangled(LastFailedArrayCaller()) + ")");
}

// The tour start: new paths, the same paths again, another viewer, and the refusals
// (no list, no viewer, no non-null path, a viewer being destroyed, no memory).
#include <algorithm>

#include "ArrayFailure.h"
#include "Episode.h"
#include "OpFormat.h"

// Runs one random tour start and checks it against an expectation prepared beforehand. It picks a
// variant and viewer, fills a list with new, held, repeated and null paths, and counts the
// distinct non-null ones. Unless the start must be refused outright, the expected tour state is
// written before Play is called. Afterwards the result goes down one of three branches: refused
// outright, a tour with paths, or a list without a usable path.
void Episode::OpStart() {
  ForgetDeletedPaths();
  enum { kNew, kSame, kSameAndNew, kEmpty, kNullsOnly, kNullList, kNullViewer, kOtherViewer };
  const int variant = rng_.Weighted({50, 20, 12, 3, 4, 3, 3, 5});
  int slot = rng_.Percent(80) ? 0 : 1;
  const int tourSlot = SlotOf(tourViewer_);
  // Moves the start off the tour's current viewer, for example from slot 0 to slot 1. Without a
  // tour viewer the random slot stands.
  if (variant == kOtherViewer && tourSlot >= 0) slot = 1 - tourSlot;
  RyxVizViewer* viewer = variant == kNullViewer ? nullptr : viewers_[slot];

  list<RyxRepPath> paths;
  // Holds each path made here once, even if the list repeats it, so an outright refusal can delete
  // them without a double delete.
  std::vector<RyxRepPath*> fresh;
  auto addNew = [&] {
    RyxRepPath* path = NewPath(slot);
    fresh.push_back(path);
    paths.Append(path);
  };
  auto addHeld = [&](int extraNew) {
    std::vector<RyxRepPath*> held = HeldUsablePaths();
    // Shuffles from the back: with three paths, held[2] swaps with one of held[0..2], then held[1]
    // with one of held[0..1].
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
    // Every held path may have been skipped, or none may exist; a new one ensures that these
    // variants always offer a non-null path.
    if (paths.Size() == 0) addNew();
  };
  switch (variant) {
    case kNew:
    case kNullList:
    case kNullViewer: {
      const int k = variant != kNew    ? rng_.Between(1, 3)
                    : rng_.Percent(12) ? rng_.Between(10, 14)
                                       : rng_.Between(1, 9);
      for (int i = 0; i < k; ++i) {
        const int r = rng_.Below(100);
        // An empty list forces a new path, because the repeat branch needs an entry to pick from.
        // That pick may also land on a null entry.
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
  // Orbit has three chances in eight. Every value other than 1, including 2, -1 and 7, is expected
  // to give the standard view pattern, as TourShape::Of tests only for 1.
  static const int kModes[] = {1, 1, 1, 0, 0, 2, -1, 7};
  const int mode = kModes[rng_.Below(8)];

  // The distinct non-null paths: the tour's length.
  std::vector<const RyxRepPath*> distinct;
  // Repeats and nulls add no steps: [a, b, a, null] gives n = 2, which in orbit mode means 2 * 3 +
  // 1 = 7 steps and 2 * 9.1 + 3 = 21.2 seconds.
  for (int i = 0; i < paths.Size(); ++i)
    if (paths[i] != nullptr &&
        std::find(distinct.begin(), distinct.end(), paths[i]) == distinct.end())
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
  const PosReading readingBefore = posReading_;
  if (!refusedOutright) {
    if (n > 0) {
      tourActive_ = true;
      paused_ = false;
      posReading_ = PosReading::Given;
      shape_ = TourShape::Of(n, mode, loop, highlight);
      tourViewer_ = viewer;
      ++tourStarts_;
      // Numbers this start. If tourGeneration_ has moved on once Play returns, another start
      // happened during the call and the expected state belongs to that one.
      generation = ++tourGeneration_;
    } else {
      tourActive_ = false;  // the tour start cleans up before it looks at the paths
      tourViewer_ = nullptr;
    }
  }
  // Compared after the call to tell whether an array allocation failed during it.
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
    const char* why =
        viewer != nullptr ? "on a viewer being destroyed" : "with a null list or viewer";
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
    // The map entries go before the paths do, since a later path could be allocated at the same
    // address and inherit them. Held paths in the list are left alone.
    for (RyxRepPath* path : fresh) {
      pathReps_.erase(path);
      pathNumbers_.erase(path);
      delete path;
    }
  } else if (n > 0) {
    // A tour that cannot be held in memory is refused, its paths deleted.
    const bool outOfMemory = ControllerArrayFailures() != failuresBefore;
    // E_FAIL is acceptable only with a reason: a failed array allocation during the call, or an
    // armed host failure. In the latter case alone, the message is kept in refusalToExplain_
    // unless an earlier one is waiting there.
    if (r == E_FAIL && (outOfMemory || hostFailureArmed_)) {
      if (!outOfMemory && refusalToExplain_.empty())
        refusalToExplain_ = "Play(paths, viewer, ...) returned E_FAIL, expected S_OK";
      // Takes back the expectation set before the call, but only if it is still this start's;
      // otherwise a newer tour's state would be wiped.
      if (tourGeneration_ == generation) {
        tourActive_ = false;
        tourViewer_ = nullptr;
        // Given was set ahead of the call. It stays only if it already applied before this start;
        // otherwise the expectation loosens to Either.
        if (readingBefore != PosReading::Given) posReading_ = PosReading::Either;
      }
    } else {
      Expect("Play(paths, viewer, ...)", r, S_OK);
    }
  } else {
    Expect("Play(paths, viewer, ...) without a non-null path", r, E_FAIL);
  }
  ForgetDeletedPaths();
}

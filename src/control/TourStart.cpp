// The tour start: turns a list of rep paths and a viewer into a complete tour and
// sets it going.
#include <new>

#include "RyxRep.h"
#include "RyxVizViewer.h"
#include "common/AppendUnique.h"
#include "common/PlayStep.h"
#include "control/Tour.h"

namespace {

// Deletes, each once, the non-null paths of `paths` from index `from` on that `taken`
// does not hold. For a tour start refused when memory ran out before every path was
// taken: a refused start that had a viewer deletes every path it was handed. It scans
// the paths already seen instead of keeping a set, since no memory is left for one.
void DeleteUntakenPaths(list<RyxRepPath>* paths, int from, const RyxPointerSet& taken) {
  for (int j = from; j < paths->Size(); ++j) {
    RyxRepPath* path = (*paths)[j];
    if (path == nullptr || taken.Contains(path)) continue;
    bool seen = false;
    for (int k = from; k < j && !seen; ++k)
      seen = (*paths)[k] == path;
    if (!seen) delete path;
  }
}

}  // namespace

long RyxOrvTour::Play(list<RyxRepPath>* paths, RyxVizViewer* viewer, unsigned char loop,
                      unsigned char highlight, NavigationMode mode) {
  // Nothing happens, and a running tour is not touched. A viewer whose destruction is
  // being handled (a listener of the tour that ends with it) would be gone right after
  // a tour started on it.
  if (paths == nullptr || viewer == nullptr || IsViewerBeingDestroyed(viewer)) return E_FAIL;

  // The host's containers report memory running out with std::bad_alloc; it never
  // leaves the tour start. The tour is refused, what it took is given back and the
  // scene is restored as far as it was changed.
  bool cleanedUp = false;  // what follows the first CleanUp() is this tour's to take down
  try {
    // Release what an earlier tour left. A tour still running is first taken down as
    // End does, so that its scene changes are written back and its focus bag leaves
    // the viewpoint; no ReplayDone is sent for it. Paths the caller hands again are
    // kept.
    if (_viewer != nullptr) TakeDownRunningTour();
    try {
      KeepPathsHeldBy(paths);
    } catch (const std::bad_alloc&) {
      // The paths handed again are still in _paths, for CleanUp() to delete.
      DeleteUntakenPaths(paths, 0, _pathsIndex);
      throw;
    }
    CleanUp();
    cleanedUp = true;

    // The distinct non-null paths, in their first order of appearance.
    int i = 0;
    try {
      if (!_pathsIndex.Reserve(static_cast<std::size_t>(paths->Size()))) throw std::bad_alloc();
      for (; i < paths->Size(); ++i)
        AppendUnique(_paths, _pathsIndex, (*paths)[i]);
    } catch (const std::bad_alloc&) {
      DeleteUntakenPaths(paths, i, _pathsIndex);
      throw;
    }
    const int n = _paths.Size();
    if (n == 0) return E_FAIL;

    // The viewer and its destruction. An earlier subscription is removed on the
    // viewer it was made on.
    _viewer = viewer;
    if (_viewerDestroyedCb != 0) {
      _owner.RemoveCallback(_subscribedViewer != nullptr ? _subscribedViewer : viewer,
                            _viewerDestroyedCb);
      _viewerDestroyedCb = 0;
    }
    _viewerDestroyedCb = _owner.AddCallback(viewer, RyxVizViewer::VIEWER_DESTROYED(),
                                            _hooks.viewerDestroyed, nullptr);
    _subscribedViewer = viewer;

    // Settings and position.
    _highlight = highlight;
    _loop = loop;
    _navigationMode = mode;
    _currentStep = -1;
    _currentPos = 0.0f;
    _stepElapsed = 0.0f;
    _stepStartOffset = 0.0f;
    _stepDuration = 0.0f;

    SetStepCountAndTotal(n);

    // Read before the leaf resolutions, which read the slot.
    Ryx3DViewpoint& main = viewer->GetMain3DViewpoint();
    _styleSlot = main.GetStyleSlot();

    // The records, each path's leaf resolved once, then the closing record. A table
    // that cannot be held in memory refuses the tour.
    BuildStepTable();
    if (_steps == nullptr) {
      TakeDownRunningTour();
      CleanUp();
      return E_FAIL;
    }

    // Every record's cameras, planned on a copy of the main viewpoint.
    PlanKeyframes(main);

    if (_highlight != 0) {
      _emphasis.GhostScene(main);
      // Top-level bags listed without saved records: the pass could not have the memory
      // it needed and changed nothing.
      if (_emphasis._ghostedBags.Size() > 0 && _emphasis._savedAttributes == nullptr) {
        TakeDownRunningTour();
        CleanUp();
        return E_FAIL;
      }
    }

    // With no step running and no snapshot, the playback begins at step 0.
    return Play();
  } catch (const std::bad_alloc&) {
    // The earlier tour is taken down already; this one's changes are written back.
    if (cleanedUp) TakeDownRunningTour();
    CleanUp();
    return E_FAIL;
  }
}

void RyxOrvTour::KeepPathsHeldBy(list<RyxRepPath>* paths) {
  if (_paths.Size() == 0) return;
  // Everything that can run out of memory comes before anything changes.
  RyxPointerSet incoming;
  if (!incoming.Reserve(static_cast<std::size_t>(paths->Size()))) throw std::bad_alloc();
  for (int i = 0; i < paths->Size(); ++i)
    if ((*paths)[i] != nullptr) InsertMember(incoming, (*paths)[i]);
  // The paths the new list holds leave _paths without being deleted; the rest, which
  // the earlier tour alone held, are deleted now, as CleanUp() would.
  for (int i = 0; i < _paths.Size(); ++i)
    if (!incoming.Contains(_paths[i])) delete _paths[i];
  EmptyUnique(_paths, _pathsIndex);
}

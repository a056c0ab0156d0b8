// The tour start: turns a list of rep paths and a viewer into a complete tour and
// sets it going.
#include <unordered_set>
#include <vector>

#include "RyxOrvPlayController.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"
#include "control/AppendUnique.h"
#include "control/PlayStep.h"

long RyxOrvPlayController::Play(list<RyxRepPath>* paths, RyxVizViewer* viewer, unsigned char loop,
                                unsigned char highlight, NavigationMode mode) {
  // Nothing happens, and a running tour is not touched.
  if (paths == nullptr || viewer == nullptr) return E_FAIL;

  // Release what an earlier tour left. A tour still running is first taken down as
  // End does, so that its scene changes are written back and its focus bag leaves the
  // viewpoint; no ReplayDone is sent for it. Paths the caller hands again are kept.
  if (_viewer != nullptr) TakeDownRunningTour();
  KeepPathsHeldBy(paths);
  CleanUp();

  // The distinct non-null paths, in their first order of appearance.
  for (int i = 0; i < paths->Size(); ++i)
    AppendUnique(_paths, _pathsIndex, (*paths)[i]);
  const int n = _paths.Size();
  if (n == 0) return E_FAIL;

  // The viewer and its destruction. An earlier subscription is removed on the
  // viewer it was made on.
  _viewer = viewer;
  if (_viewerDestroyedCb != 0) {
    RemoveCallback(_subscribedViewer != nullptr ? _subscribedViewer : viewer, _viewerDestroyedCb);
    _viewerDestroyedCb = 0;
  }
  _viewerDestroyedCb = AddCallback(
      viewer, RyxVizViewer::VIEWER_DESTROYED(),
      static_cast<RyxCallbackMethod>(&RyxOrvPlayController::ViewerDestroyedCB), nullptr);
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

  // The records, each path's leaf resolved once, then the closing record.
  BuildStepTable();
  if (_steps == nullptr) {
    // A table that cannot be held in memory: refuse, leaving nothing behind.
    RemoveCallback(viewer, _viewerDestroyedCb);
    _viewerDestroyedCb = 0;
    _subscribedViewer = nullptr;
    CleanUp();
    return E_FAIL;
  }

  // Every record's cameras, planned on a copy of the main viewpoint.
  PlanKeyframes(main);

  if (_highlight != 0) GhostScene(main);

  // With no step running and no snapshot, the playback begins at step 0.
  return Play();
}

void RyxOrvPlayController::KeepPathsHeldBy(list<RyxRepPath>* paths) {
  if (_paths.Size() == 0) return;
  std::unordered_set<const void*> incoming;
  for (int i = 0; i < paths->Size(); ++i)
    if ((*paths)[i] != nullptr) incoming.insert((*paths)[i]);
  // The paths the new list holds leave _paths without being deleted; the rest stay
  // for CleanUp() to delete.
  std::vector<RyxRepPath*> released;
  for (int i = 0; i < _paths.Size(); ++i)
    if (incoming.count(_paths[i]) == 0) released.push_back(_paths[i]);
  EmptyUnique(_paths, _pathsIndex);
  for (RyxRepPath* path : released)
    AppendUnique(_paths, _pathsIndex, path);
}

// The tour's lifecycle: the take-down of a running tour and the release of one tour's
// resources, and the class statics.
#include "RyxApplication.h"
#include "RyxRep.h"
#include "RyxViewpoint.h"
#include "RyxVizViewer.h"
#include "common/AppendUnique.h"
#include "common/Ownership.h"
#include "common/PlayStep.h"
#include "control/Tour.h"

RyxOrvPlayController* RyxOrvTour::_controller = nullptr;
double RyxOrvTour::_Epsilon = 0.0;
int RyxOrvTour::_IsEpsilonInitialized = -1;

RyxOrvTour::~RyxOrvTour() {
  CleanUp();
  // A controller destroyed while a tour runs (at process exit) also gives its step
  // clock back; the controller's base class drops its subscriptions.
  StopClock();
}

void RyxOrvTour::TakeDownRunningTour() {
  // The viewer-destroyed subscription is removed on the viewer it was made on.
  if (_viewerDestroyedCb != 0) {
    _owner.RemoveCallback(_subscribedViewer != nullptr ? _subscribedViewer : _viewer,
                          _viewerDestroyedCb);
    _viewerDestroyedCb = 0;
  }
  _subscribedViewer = nullptr;
  DropStepSubscription();
  CancelTick();
  StopClock();
  // The focus bag leaves the viewpoint before it is destroyed; the leaf it showed is
  // the scene's and survives.
  _emphasis.ClearFocusRep();
  _emphasis.DestroyFocusBag();
  // The scene gets its own appearance back.
  _emphasis.RestoreGhostedBags();
  _emphasis.ReactivateForcedMaterials();
}

void RyxOrvTour::CleanUp() {
  // The paths are ours since the tour start.
  for (int i = 0; i < _paths.Size(); ++i)
    delete _paths[i];
  EmptyUnique(_paths, _pathsIndex);
  _viewer = nullptr;

  // The ghosting's records, in the order they were taken; nothing is written back to
  // the scene here.
  _emphasis.ReleaseGhosting();

  ReleaseAndClear(_pausedView);
  _emphasis.DestroyFocusBag();
  DestroyStepTable(_steps, _stepCount);
  _steps = nullptr;
  CancelTick();
  _stepCount = 0;
  // Whatever was running across a notification must not touch the released table.
  ++_tourSerial;
}

// The controller object: construction, the process-wide singleton and its exit-time
// destruction, the take-down of a running tour and the release of one tour's
// resources, the notification names and the module marker.
#include <new>

#include "RyxApplication.h"
#include "RyxGraphic.h"
#include "RyxObject.h"
#include "RyxOrvPlayController.h"
#include "RyxRep.h"
#include "RyxViewpoint.h"
#include "RyxVizViewer.h"
#include "common/AppendUnique.h"
#include "common/Ownership.h"
#include "common/PlayStep.h"

RyxOrvPlayController* RyxOrvPlayController::_controller = nullptr;
double RyxOrvPlayController::_Epsilon = 0.0;
int RyxOrvPlayController::_IsEpsilonInitialized = -1;

namespace {

// The three notification classes, registered with the host on first use and kept for
// the life of the process.
const RyxMetaClass* focusChangedClass = nullptr;
const RyxMetaClass* posChangedClass = nullptr;
const RyxMetaClass* replayDoneClass = nullptr;

const char* NotificationName(const RyxMetaClass*& kept, const char* className) {
  if (kept == nullptr) {
    kept = fct_RetrieveMetaObject(className, 1, RyxNotification::MetaObject(), "RyxNull",
                                  "RyxOrvanePlayCommands", 40);
  }
  // A host that could not register the class still gets a stable event name; the
  // next call asks it again.
  return kept != nullptr ? kept->GetName() : className;
}

}  // namespace

RyxOrvPlayController::RyxOrvPlayController()
    : RyxCommand(nullptr, nullptr),
      _viewer(nullptr),
      _loop(0),
      _highlight(0),
      _navigationMode(Orbit),
      _styleSlot(0),
      _currentStep(-1),
      _currentPos(0),
      _pausedView(nullptr),
      _stepElapsed(0),
      _stepStartOffset(0),
      _stepDuration(0),
      _totalDuration(0),
      _timerId(-1),
      _viewerDestroyedCb(0),
      _animationEndCb(0),
      _steps(nullptr),
      _stepCount(0),
      _focusBagRef(nullptr),
      _focusRep(nullptr),
      _savedAttributes(nullptr),
      _savedInheritance(nullptr),
      _savedMaterials(nullptr),
      _savedMaterialModes(nullptr),
      _ghostMaterial(nullptr),
      _savedStyles(0),
      _upAngle(0),
      _projAngle(0),
      _isOrbit(0),
      _orbitAngle(0),
      _focusStyledRef(nullptr),
      _subscribedViewer(nullptr),
      _tourSerial(0),
      _stepSerial(0),
      _animatedStepSerial(0),
      _viewersBeingDestroyed(nullptr) {}

RyxOrvPlayController::~RyxOrvPlayController() {
  CleanUp();
  // A controller destroyed while a tour runs (at process exit) also gives its step
  // clock back; the base class drops its subscriptions.
  StopClock();
}

RyxOrvPlayController* RyxOrvPlayController::GetController() {
  if (_controller != nullptr) return _controller;
  // The host's allocation operator yields null instead of throwing.
  _controller = new RyxOrvPlayController();
  // Registered on every call that found no controller, whether or not the creation
  // worked: the exit function copes with a null singleton.
  RyxCallOnExit(static_cast<int (*)(int)>(&RyxOrvPlayController::CleanUp), 3);
  return _controller;
}

int RyxOrvPlayController::CleanUp(int) {
  if (_controller != nullptr) {
    delete _controller;
    _controller = nullptr;
  }
  return 0;
}

void RyxOrvPlayController::TakeDownRunningTour() {
  // The viewer-destroyed subscription is removed on the viewer it was made on.
  if (_viewerDestroyedCb != 0) {
    RemoveCallback(_subscribedViewer != nullptr ? _subscribedViewer : _viewer, _viewerDestroyedCb);
    _viewerDestroyedCb = 0;
  }
  _subscribedViewer = nullptr;
  DropStepSubscription();
  CancelTick();
  StopClock();
  // The focus bag leaves the viewpoint before it is destroyed; the leaf it showed is
  // the scene's and survives.
  ClearFocusRep();
  DestroyFocusBag();
  // The scene gets its own appearance back.
  RestoreGhostedBags();
  ReactivateForcedMaterials();
}

void RyxOrvPlayController::CleanUp() {
  // The paths are ours since the tour start.
  for (int i = 0; i < _paths.Size(); ++i)
    delete _paths[i];
  EmptyUnique(_paths, _pathsIndex);
  _viewer = nullptr;

  // The ghosting's records, in the order they were taken; nothing is written back to
  // the scene here. n is the length of the arrays parallel to _ghostedBags.
  const int n = _ghostedBags.Size();
  ReleaseAndEmpty(_ghostedBags);
  delete[] _savedAttributes;
  _savedAttributes = nullptr;
  delete[] _savedInheritance;
  _savedInheritance = nullptr;
  if (_savedMaterials != nullptr) {
    for (int i = 0; i < n; ++i)
      GiveBackAndClear(_savedMaterials[i]);
    delete[] _savedMaterials;
    _savedMaterials = nullptr;
  }
  delete[] _savedMaterialModes;
  _savedMaterialModes = nullptr;
  ReleaseAndEmpty(_forcedBags);
  ReleaseAndEmpty(_styledBags, _styledIndex);
  _ghostVisited.Release();
  _savedStyles.RemoveAll(1);
  GiveBackAndClear(_ghostMaterial);

  ReleaseAndClear(_pausedView);
  DestroyFocusBag();
  DestroyStepTable(_steps, _stepCount);
  _steps = nullptr;
  CancelTick();
  _stepCount = 0;
  // Whatever was running across a notification must not touch the released table.
  ++_tourSerial;
}

void RyxOrvPlayController::DestroyFocusBag() {
  // The focused leaf is the scene's: only detached. A bag the host has destroyed
  // already is not touched again.
  if (Ryx3DBagRep* bag = FocusBag()) {
    bag->RemoveChildren();
    bag->DestroyRep();
  }
  ReleaseAndClear(_focusBagRef);
  _focusRep = nullptr;
  ReleaseAndClear(_focusStyledRef);
}

const char* RyxOrvPlayController::FocusChanged() {
  return NotificationName(focusChangedClass, "RyxOrvPlayControllerFocusChangedEvt");
}

const char* RyxOrvPlayController::PosChanged() {
  return NotificationName(posChangedClass, "RyxOrvPlayControllerPosChangedEvt");
}

const char* RyxOrvPlayController::ReplayDone() {
  return NotificationName(replayDoneClass, "RyxOrvPlayControllerReplayDoneEvt");
}

extern "C" int VELDRAN_ZUB2_INTERNAL_RyxOrvPlayCommands() {
  return 1;
}

// The controller object: its tour, made with it, and its public operations, each handed
// to the tour; the entry points the host calls back; the process-wide singleton and
// its exit-time destruction; the notification names and the module marker.
#include <new>

#include "RyxApplication.h"
#include "RyxObject.h"
#include "RyxOrvPlayController.h"
#include "RyxRep.h"
#include "control/Tour.h"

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

// Deletes each non-null path of `paths` once. It scans the paths already seen instead of
// keeping a set: it runs when memory has run out.
void DeleteDistinctPaths(list<RyxRepPath>& paths) {
  for (int j = 0; j < paths.Size(); ++j) {
    RyxRepPath* path = paths[j];
    if (path == nullptr) continue;
    bool seen = false;
    for (int k = 0; k < j && !seen; ++k)
      seen = paths[k] == path;
    if (!seen) delete path;
  }
}

}  // namespace

RyxOrvPlayController::RyxOrvPlayController()
    : RyxCommand(nullptr, nullptr),
      // Null when the memory cannot be had: GetController() then gives the controller up.
      _tour(new (std::nothrow) RyxOrvTour(
          *this, TourHooks{static_cast<RyxCallbackMethod>(&RyxOrvPlayController::StepUpdateCB),
                           static_cast<RyxCallbackMethod>(&RyxOrvPlayController::ViewerDestroyedCB),
                           &RyxOrvPlayController::TimeoutViewerUpdateCB})) {}

RyxOrvPlayController::~RyxOrvPlayController() {
  // The tour gives back what it holds; the base class then drops the subscriptions.
  delete _tour;
}

RyxOrvPlayController* RyxOrvPlayController::GetController() {
  RyxOrvPlayController*& controller = RyxOrvTour::_controller;
  if (controller != nullptr) return controller;
  // The host's allocation operator yields null instead of throwing, but the host's
  // constructors report memory running out with std::bad_alloc, which never leaves
  // here. A controller without its tour could play nothing: it is given up too. A
  // later call tries again.
  try {
    controller = new RyxOrvPlayController();
  } catch (const std::bad_alloc&) {
    controller = nullptr;
  }
  if (controller != nullptr && controller->_tour == nullptr) {
    delete controller;
    controller = nullptr;
  }
  // Registered on every call that found no controller, whether or not the creation
  // worked: the exit function copes with a null singleton. A controller whose exit
  // function cannot be registered would outlive the process's clean-up: it goes now.
  try {
    RyxCallOnExit(static_cast<int (*)(int)>(&RyxOrvPlayController::CleanUp), 3);
  } catch (const std::bad_alloc&) {
    CleanUp(0);
  }
  return controller;
}

int RyxOrvPlayController::CleanUp(int) {
  RyxOrvPlayController*& controller = RyxOrvTour::_controller;
  if (controller != nullptr) {
    delete controller;
    controller = nullptr;
  }
  return 0;
}

long RyxOrvPlayController::Play(list<RyxRepPath>* paths, RyxVizViewer* viewer, unsigned char loop,
                                unsigned char highlight, NavigationMode mode) {
  if (_tour != nullptr) return _tour->Play(paths, viewer, loop, highlight, mode);
  if (paths == nullptr || viewer == nullptr) return E_FAIL;
  // A controller made without its tour holds no tour: the paths pass to it all the
  // same, and are deleted, as a start refused for want of memory deletes them.
  DeleteDistinctPaths(*paths);
  return E_FAIL;
}

long RyxOrvPlayController::Play() {
  return _tour != nullptr ? _tour->Play() : E_FAIL;
}

long RyxOrvPlayController::Pause() {
  return _tour != nullptr ? _tour->Pause() : E_FAIL;
}

long RyxOrvPlayController::SetPos(float pos) {
  return _tour != nullptr ? _tour->SetPos(pos) : E_FAIL;
}

long RyxOrvPlayController::GetPos(float& pos) {
  return _tour != nullptr ? _tour->GetPos(pos) : E_FAIL;
}

long RyxOrvPlayController::SetFocus(int& focus) {
  return _tour != nullptr ? _tour->SetFocus(focus) : E_FAIL;
}

long RyxOrvPlayController::GetFocus(int& focus) {
  return _tour != nullptr ? _tour->GetFocus(focus) : E_FAIL;
}

long RyxOrvPlayController::Next() {
  return _tour != nullptr ? _tour->Next() : E_FAIL;
}

long RyxOrvPlayController::Prev() {
  return _tour != nullptr ? _tour->Prev() : E_FAIL;
}

long RyxOrvPlayController::End() {
  return _tour != nullptr ? _tour->End() : E_FAIL;
}

long RyxOrvPlayController::GetTimeline(int& stepCount, float& totalSeconds) const {
  return _tour != nullptr ? _tour->GetTimeline(stepCount, totalSeconds) : E_FAIL;
}

long RyxOrvPlayController::GetTimelineStep(int index, TimelineStep& step) const {
  return _tour != nullptr ? _tour->GetTimelineStep(index, step) : E_FAIL;
}

void RyxOrvPlayController::StepUpdateCB(const char*, void*, RyxNotification*, void*, int) {
  if (_tour != nullptr) _tour->StepUpdateCB();
}

void RyxOrvPlayController::ViewerDestroyedCB(const char*, void*, RyxNotification*, void*, int) {
  if (_tour != nullptr) _tour->ViewerDestroyedCB();
}

void RyxOrvPlayController::TimeoutViewerUpdateCB(RyxCommand* command, int, void*) {
  // The requesting command is the controller that armed the tick.
  if (command == nullptr) return;
  RyxOrvTour* tour = static_cast<RyxOrvPlayController*>(command)->_tour;
  if (tour != nullptr) tour->ViewerUpdateCB();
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

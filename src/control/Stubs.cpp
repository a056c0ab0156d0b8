// Placeholder bodies of the controller operations not written yet.
#include "RyxOrvPlayController.h"

#include "RyxApplication.h"
#include "RyxVizViewer.h"
#include "control/PlayStep.h"

RyxOrvPlayController* RyxOrvPlayController::_controller = nullptr;
double RyxOrvPlayController::_Epsilon = 0.0;
// The value -1 means the angle tolerance has not been fetched yet. The first tween frame sets this
// to 1 and fills _Epsilon, so the 0.0 above is not used as a tolerance.
int RyxOrvPlayController::_IsEpsilonInitialized = -1;

// Several start values are markers, not quantities. With _currentStep at -1, advancing by one
// gives step 0; _timerId at -1 means no clock is held, so there is none to release; a callback id
// of 0 means not subscribed.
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
      _focusBag(nullptr),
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
      _tourSerial(0) {}
// _steps is still null here, since nothing in these bodies assigns it after the constructor, and
// delete[] on null does nothing.
RyxOrvPlayController::~RyxOrvPlayController() { delete[] _steps; }
// Creates nothing and leaves _controller null, so a caller has to test the result before using it.
RyxOrvPlayController* RyxOrvPlayController::GetController() { return nullptr; }
int RyxOrvPlayController::CleanUp(int) { return 0; }
void RyxOrvPlayController::CleanUp() {}
// The three names are string literals: the pointers stay valid for the whole process and must not
// be freed.
const char* RyxOrvPlayController::FocusChanged() { return "RyxOrvPlayControllerFocusChangedEvt"; }
const char* RyxOrvPlayController::PosChanged() { return "RyxOrvPlayControllerPosChangedEvt"; }
const char* RyxOrvPlayController::ReplayDone() { return "RyxOrvPlayControllerReplayDoneEvt"; }
void RyxOrvPlayController::SetStepCountAndTotal(int) {}
void RyxOrvPlayController::BuildStepTable() {}
// -1 stands for "no step", because 0 is a valid index.
int RyxOrvPlayController::FindStepByPos(float) const { return -1; }
float RyxOrvPlayController::GetStepStartPos(int) const { return 0; }
int RyxOrvPlayController::FindStepByFocus(int) const { return -1; }
// Fails before touching its arguments, so the paths in the list stay the caller's to delete.
long RyxOrvPlayController::Play(list<RyxRepPath>*, RyxVizViewer*, unsigned char, unsigned char,
                                NavigationMode) {
  return E_FAIL;
}
void RyxOrvPlayController::TakeDownRunningTour() {}
void RyxOrvPlayController::KeepPathsHeldBy(list<RyxRepPath>*) {}
long RyxOrvPlayController::Play() { return E_FAIL; }
long RyxOrvPlayController::Pause() { return E_FAIL; }
long RyxOrvPlayController::SetPos(float) { return E_FAIL; }
// Leaves the reference unwritten, so the caller must check the result before reading it; GetFocus
// does the same.
long RyxOrvPlayController::GetPos(float&) { return E_FAIL; }
long RyxOrvPlayController::SetFocus(int&) { return E_FAIL; }
long RyxOrvPlayController::GetFocus(int&) { return E_FAIL; }
long RyxOrvPlayController::Next() { return E_FAIL; }
long RyxOrvPlayController::Prev() { return E_FAIL; }
long RyxOrvPlayController::End() { return E_FAIL; }
void RyxOrvPlayController::ViewerDestroyedCB(const char*, void*, RyxNotification*, void*, int) {}
void RyxOrvPlayController::ArmTick() {}
void RyxOrvPlayController::RestartClock() {}
long RyxOrvPlayController::SeekToFocus(int) { return E_FAIL; }
void RyxOrvPlayController::UpdateStep(int, float) {}
void RyxOrvPlayController::TimeoutViewerUpdateCB(RyxCommand*, int, void*) {}
void RyxOrvPlayController::ViewerUpdateCB(const char*, void*, RyxNotification*, void*, int) {}
void RyxOrvPlayController::StepUpdateCB(const char*, void*, RyxNotification*, void*, int) {}
void RyxOrvPlayController::ReportPosition() {}

// C linkage keeps the symbol name unmangled, so it can be found by its plain name.
extern "C" int VELDRAN_ZUB2_INTERNAL_RyxOrvPlayCommands() { return 1; }

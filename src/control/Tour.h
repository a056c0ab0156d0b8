// The tour: what the controller holds and does between a tour start and its end. The
// step table and its clock, the running animation, the transport's state, the
// subscriptions and the tick, and the scene emphasis of a highlighted tour.
//
// The controller (RyxOrvPlayController) owns one tour for its life and hands every call
// to it. `owner` is that controller: the tour's subscriptions and time-outs are made
// in its name, and its notifications are sent on its callback manager. The host calls
// the tour back through the controller's entry points, given as `hooks`.
#pragma once

#include "RyxApplication.h"
#include "RyxCommand.h"
#include "RyxList.h"
#include "RyxMath.h"
#include "RyxOrvPlayController.h"
#include "camera/CameraState.h"
#include "camera/OrbitPlan.h"
#include "common/PlayStep.h"
#include "common/PointerSet.h"
#include "common/TourSettings.h"
#include "emphasis/SceneEmphasis.h"

class RyxRepPath;
class RyxVizViewer;
class Ryx3DViewpoint;
class Ryx3DRep;
class Ryx3DBoundingSphere;
class Ryx4x4Matrix;

// The owner's methods the host calls back: the end of a step's animation and the
// destruction of the tour's viewer (subscriptions), and the tick (a time-out).
struct TourHooks {
  RyxCallbackMethod stepEnded;
  RyxCallbackMethod viewerDestroyed;
  RyxTimeOutFunction tick;
};

class RyxOrvTour : public TourSettings {
 public:
  using NavigationMode = RyxOrvPlayController::NavigationMode;

  RyxOrvTour(RyxCommand& owner, const TourHooks& hooks)
      : _owner(owner), _hooks(hooks), _emphasis(*this, owner) {}
  // Releases the tour's resources and gives the step clock back (a controller destroyed
  // while a tour runs, at process exit).
  ~RyxOrvTour();
  RyxOrvTour(const RyxOrvTour&) = delete;
  RyxOrvTour& operator=(const RyxOrvTour&) = delete;

  // ---- the controller's operations, as documented in RyxOrvPlayController.h
  long Play(list<RyxRepPath>* paths, RyxVizViewer* viewer, unsigned char loop,
            unsigned char highlight, NavigationMode mode);
  long Play();
  long Pause();
  long SetPos(float pos);
  long GetPos(float& pos);
  long SetFocus(int& focus);
  long GetFocus(int& focus);
  long Next();
  long Prev();
  long End();
  long GetTimeline(int& stepCount, float& totalSeconds) const;
  long GetTimelineStep(int index, RyxOrvPlayController::TimelineStep& step) const;

  // ---- lifecycle (control/ControllerLifecycle.cpp)
  // Ends a running tour without ReplayDone: drops its subscriptions, tick and clock,
  // takes the focus bag out of the viewpoint and gives the scene its appearance back.
  void TakeDownRunningTour();
  // Releases one tour's resources (paths, table, snapshot, focus bag, ghosting records)
  // without writing anything back to the scene; safe to call twice.
  void CleanUp();

  // ---- step table (control/StepTable.cpp), laid out by the mode's description
  void SetStepCountAndTotal(int pathCount);
  void BuildStepTable();
  int FindStepByPos(float pos) const;  // -1 when no step holds pos
  float GetStepStartPos(int step) const {
    if (step <= 0 || step > _stepCount || _steps == nullptr) return 0.0f;
    return _steps[step - 1].endPos;
  }
  int FindStepByFocus(int focus) const;  // -1 when no step has that focus

  // ---- tour start (control/TourStart.cpp)
  void KeepPathsHeldBy(list<RyxRepPath>* paths);

  // ---- transport (control/Transport.cpp)
  void ViewerDestroyedCB();
  bool IsViewerBeingDestroyed(const RyxVizViewer* viewer) const;
  long SeekToFocus(int focus);

  // ---- step driver (control/StepDriver.cpp)
  void UpdateStep(int step, float t0);
  void ViewerUpdateCB();  // the tick
  void StepUpdateCB();    // the end of the running step's animation
  // The tour's position at the running step's time, to two decimals (truncated).
  float PositionNow() const;
  // Sends PosChanged when `position` differs from the one last reported. Inline: it
  // ends every frame.
  void ReportPosition(float position) {
    if (position == _currentPos) return;
    _currentPos = position;
    if (RyxCallbackManager* manager = _owner.GetCallbackManager())
      manager->DispatchCallbacks(RyxOrvPlayController::PosChanged(), nullptr, nullptr);
  }
  // What PositionNow() reads, as far as a redraw observer (which may run the event
  // loop, seek or start a tour) can change it: the step and its time, and the tour
  // (whose table and length change only with _tourSerial). A frame works its position
  // out before its camera and reports it after the redraw, unless the redraw changed
  // any of it.
  struct PositionInputs {
    float elapsed;
    int step;
    unsigned int tourSerial;
    bool operator==(const PositionInputs& o) const {
      return elapsed == o.elapsed && step == o.step && tourSerial == o.tourSerial;
    }
  };
  PositionInputs CurrentPositionInputs() const {
    return {_stepElapsed, _currentStep, _tourSerial};
  }
  // The tick, the step's clock and the end-of-animation subscription.
  void ArmTick();     // the next tick in 34 ms, only while the subscription is held
  void CancelTick();  // the pending tick, if any
  void RestartClock();
  void StopClock();
  void DropStepSubscription();

  // ---- viewpoint tween: adapters over the camera core (control/ControllerCamera.cpp)
  float Interpolate(float t, float duration, float a, float b) const;
  void AnimateViewpoint(const Ryx3DViewpoint& from, const Ryx3DViewpoint& to, float duration,
                        float t0);
  void RotateViewpoint(const Ryx3DViewpoint& viewpoint, double angle, RyxMathLine& axis,
                       float duration, float t0);
  void UpdateViewpoint(float t);

  // ---- standard views and keyframe planning: adapters over the camera core, likewise
  void SetStdViewpoint(Ryx3DViewpoint& viewpoint, int index);
  void PlanKeyframes(Ryx3DViewpoint& main);

  // ---- leaf resolution, in the tour's style slot (emphasis/LeafResolution.h)
  void GetLeafRep(RyxRepPath* path, Ryx3DRep** leaf, Ryx3DBoundingSphere& sphere,
                  Ryx4x4Matrix& matrix, int& style) const;

  // ---- class statics
  static RyxOrvPlayController* _controller;  // the process's controller; null at load
  static double _Epsilon;                    // angle tolerance of the tween, fetched once
  static int _IsEpsilonInitialized;          // -1 until _Epsilon is fetched, then 1

  RyxCommand& _owner;
  const TourHooks _hooks;

  // ---- members, in declaration order (the viewer, flags and style slot in TourSettings)
  list<RyxRepPath> _paths;  // the tour's paths, owned: deleted by CleanUp()
  NavigationMode _navigationMode = RyxOrvPlayController::Orbit;  // 1 orbit tour, else views
  int _currentStep = -1;                                         // running step, -1 for none
  float _currentPos = 0;                  // last reported normalised position
  Ryx3DViewpoint* _pausedView = nullptr;  // camera to resume from; owned, ended with Release
  float _stepElapsed = 0;      // seconds into the running step, never above _stepDuration
  float _stepStartOffset = 0;  // seconds into the step when its clock was started
  float _stepDuration = 0;     // seconds of the running animation
  float _totalDuration = 0;    // seconds of the whole tour
  int _timerId = -1;           // host elapsed-time counter, -1 for none
  int _viewerDestroyedCb = 0;  // id of the viewer-destroyed subscription, 0 for none
  int _animationEndCb = 0;     // id of the end-of-animation subscription, 0 for none
  PlayStep* _steps = nullptr;  // the step table; owned
  int _stepCount = 0;          // records in _steps
  // The focus highlight and the ghosting of a highlighted tour.
  SceneEmphasis _emphasis;
  CameraState _from, _to;  // start and end camera of the running animation
  double _upAngle = 0;     // radians the up direction turns over the tween
  RyxMathLine _upAxis;
  double _projAngle = 0;  // radians the projection direction turns
  RyxMathLine _projAxis;
  unsigned char _isOrbit = 0;  // the running animation is an orbit
  double _orbitAngle = 0;      // signed total turn of the running orbit (rad)
  RyxMathLine _orbitAxis;

  // ---- bookkeeping of our own
  // The running orbit's frames as far as they are the same on every frame: made from
  // _from and _orbitAxis when the orbit starts.
  OrbitPlan _orbitPlan;
  // Membership of the paths list, so that append-unique finds a pointer without
  // scanning it.
  RyxPointerSet _pathsIndex;
  // The viewer the viewer-destroyed subscription was made on (it may differ from
  // _viewer once CleanUp() has forgotten the tour's viewer); not owned.
  RyxVizViewer* _subscribedViewer = nullptr;
  // Changes whenever a tour's resources are released or rebuilt, so that an operation
  // running across a notification can tell that a listener ended or replaced the tour.
  unsigned int _tourSerial = 0;
  // Changes whenever a step is started, so that a step start interrupted by a listener
  // that seeks (a nested step start) leaves the camera to the listener's step.
  unsigned int _stepSerial = 0;
  // The _stepSerial of the step whose animation is set up; a tick that comes while the
  // running step's start is still at work (a listener running the event loop) finds
  // it differs and draws nothing.
  unsigned int _animatedStepSerial = 0;
  // The viewers whose destruction is being handled, innermost first, while
  // ViewerDestroyedCB runs: no tour may start on any of them. Destructions nest when a
  // listener of one destroys another viewer. Each entry lives in the frame of the
  // ViewerDestroyedCB that handles its viewer; the viewers are not owned.
  struct ViewerGoing {
    RyxVizViewer* viewer;
    const ViewerGoing* outer;
  };
  const ViewerGoing* _viewersBeingDestroyed = nullptr;
};

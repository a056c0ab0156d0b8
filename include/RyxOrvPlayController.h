/// @file
/// The tour controller: plays an automatic guided tour of rep paths in a viewer.
///
/// One controller per process, reached through GetController(). A host command hands
/// it rep paths and a viewer with Play(paths, viewer, loop, highlight, mode); the tour
/// then plays in the host's event loop, one frame per 34 ms time-out, and can be
/// paused, resumed, sought, stepped and ended with the transport operations.
///
/// @class RyxOrvPlayController
/// The tour controller: plays an automatic guided tour of rep paths in a viewer, one
/// controller per process (see GetController()).
///
/// Notifications, dispatched synchronously on the controller's own callback manager
/// (subscribe with AddCallback on the controller, passing the name returned by the
/// accessor):
/// - PosChanged():   the two-decimal tour position changed (a frame was drawn);
/// - FocusChanged(): the element in focus changed (highlighted tours only);
/// - ReplayDone():   the tour ended (End, the viewer's destruction, or the end of a tour
///                   without loop).
///
/// States. The controller is in one of four:
/// - idle:    no tour has been started since the controller was made;
/// - playing: a tour runs: the tick draws a frame every 34 ms and the steps follow one
///            another;
/// - paused:  a tour is held where Pause (or a seek while paused) left it, with a
///            snapshot of the camera to resume from; nothing moves;
/// - ended:   the last tour was ended (End, the viewer's destruction, the end of a tour
///            without loop) or a tour start was refused after it had taken the paths.
///
/// What each call does in each state. A call that returns E_FAIL leaves the state as
/// it was, but for a tour start refused after it took the paths (Play below), which
/// leaves the controller ended.
///
/// ```
///   call                       idle / ended                 playing / paused
///   Play(paths, viewer, ...)   -> playing, from step 0      the tour is taken down (the
///                                                           scene given back, no
///                                                           ReplayDone), then as idle
///   Play()                     E_FAIL                       playing: from the snapshot
///                                                           (paused, or after a seek);
///                                                           without one the running
///                                                           step ends, the next starts
///   Pause()                    E_FAIL                       paused (paused: the snapshot
///                                                           is taken anew)
///   SetPos, SetFocus,          E_FAIL                       the same state at the new
///   Next, Prev                                              position; paused shows its
///                                                           first frame
///   End()                      E_FAIL                       -> ended, ReplayDone
///   viewer destroyed           nothing                      -> ended, ReplayDone
///   GetPos                     E_FAIL before the first      the position last reported
///                              tour started; then the
///                              position last reported
///   GetFocus                   E_FAIL                       the running step's focus
/// ```
///
/// Notifications by state: idle and ended send none. Playing sends PosChanged as the
/// position moves, FocusChanged when a step on a new element starts, and ReplayDone at
/// the end of a tour without loop (a looping tour starts over at step 0, its position
/// back to 0 without a notification). Paused sends only what a call makes it send:
/// FocusChanged and PosChanged from a seek or Play(), ReplayDone from End or the
/// viewer's destruction.
///
/// Listeners may call any operation of the controller from inside a notification,
/// Play(paths, ...) and End included; the call or tick that sent the notification then
/// leaves the tour as the listener left it (a tour a listener ended or replaced is not
/// advanced further, a step a listener sought to is not overridden). ReplayDone is
/// sent once the tour's resources are released, so its listeners find the controller
/// ended and may start the next tour at once. Listeners may also run the host's event
/// loop themselves (as a modal dialog does): the tick and the step callbacks are safe
/// against such re-entry, and a tick that comes before the running step's animation is
/// set up draws nothing.
///
/// Everything runs on the host's user-interface thread.
///
/// What is API. The public members of the class, the notification names, NavigationMode,
/// the result codes S_OK and E_FAIL, and the module marker. The protected members serve
/// the host's exit function only. Not API: everything below the class's `private:`
/// (the controller's state and operations, left out of this reference), and the
/// installed headers RyxOrvPointerSet.h and RyxOrvCameraState.h, which exist only
/// because that private state uses them. None of them is for a host command to touch;
/// they may change in any release.
#pragma once

#include "RyxCommand.h"
#include "RyxList.h"
#include "RyxMath.h"
#include "RyxOrvCameraState.h"
#include "RyxOrvPlayCommandsExport.h"
#include "RyxOrvPointerSet.h"

class RyxRepPath;
class RyxVizViewer;
class Ryx3DViewpoint;
class Ryx3DRep;
class Ryx3DBagRep;
class RyxRepWeakRef;
class RyxNotification;
class RyxGraphicMaterial;
class Ryx4x4Matrix;
class Ryx3DBoundingSphere;
struct RyxGraphicAttributeSet;
struct PlayStep;
struct RyxOrvPlayControllerProbe;

/// Result codes of the public operations.
#ifndef S_OK
/// The result of an operation that did what was asked.
#define S_OK 0L
#endif
#ifndef E_FAIL
/// The result of a refused operation: 0x80004005 read as a signed 32-bit value (negative).
#define E_FAIL static_cast<long>(static_cast<int>(0x80004005u))
#endif

class RYX_ORV_API RyxOrvPlayController : public RyxCommand {
 public:
  /// 1 selects the orbit tour; every other value the standard-views tour.
  enum NavigationMode : int { Orbit = 1, StandardViews = 0 };

  /// The controller, made on first use; null when it cannot be allocated (a later call
  /// tries again). The host destroys it at process exit.
  static RyxOrvPlayController* GetController();

  /// Names of the three notifications (see the class comment); valid for the life of
  /// the process.
  ///@{
  static const char* FocusChanged();
  static const char* PosChanged();
  static const char* ReplayDone();
  ///@}

  /// Starts a tour of `paths` (root-first rep paths, in tour order) in `viewer`.
  /// The non-null paths pass to the controller, which deletes them when the tour is
  /// released; `paths` itself stays the caller's. A tour still running is first ended
  /// (without ReplayDone) and the scene given back. `loop`: start again at the end,
  /// and let Next/Prev wrap; `highlight`: show the element in focus in a bag of its own
  /// and ghost the rest; `mode`: 1 orbit tour, else standard views.
  /// E_FAIL for a null list or viewer, or a viewer that is being destroyed (nothing
  /// changes, the paths stay the caller's), for a list without a non-null path, and for
  /// a tour that cannot be held in memory (the paths were taken and are deleted; the
  /// scene is given back untouched). Sends FocusChanged (highlighted tours) when the
  /// first step starts.
  long Play(list<RyxRepPath>* paths, RyxVizViewer* viewer, unsigned char loop,
            unsigned char highlight, NavigationMode mode);

  /// Resumes a paused tour from its last frame, or — when no snapshot is held — ends
  /// the running step and starts the next one. E_FAIL when no tour runs.
  /// May send PosChanged and FocusChanged (and ReplayDone past the closing step).
  long Play();
  /// Stops the tour where it is and keeps a snapshot of the camera. E_FAIL when no tour
  /// runs. Sends nothing.
  long Pause();
  /// Seeks to the normalised position `pos` (pos < the closing step's end; a negative
  /// position seeks to the start and is stored as 0); a paused tour stays paused and
  /// shows the new position's first frame. E_FAIL, with nothing changed, when no tour
  /// runs, `pos` is NaN or past the end, or the camera snapshot cannot be made.
  /// May send FocusChanged and PosChanged.
  long SetPos(float pos);
  /// The position last reported. E_FAIL before the first tour start; a first start
  /// refused for want of memory may leave it so or not, as far as that start got.
  long GetPos(float& pos);
  /// Seeks to the first step whose focus index is `focus` (0 to 6), then on to the
  /// step after it. E_FAIL when out of range or not found.
  long SetFocus(int& focus);
  /// The running step's focus index. E_FAIL when no step runs.
  long GetFocus(int& focus);
  /// Seeks to the next / previous focus index (wrapping from 6 to 0 and back with
  /// loop). E_FAIL when no step runs or the target is not found.
  ///@{
  long Next();
  long Prev();
  ///@}
  /// Ends the tour: gives the scene back and sends ReplayDone. E_FAIL when no tour runs.
  /// The camera stays where it is: only a tour that runs to its end (its closing step)
  /// flies the camera back to where it was when the tour started.
  long End();

  /// One step of the running tour's timeline (GetTimelineStep).
  struct TimelineStep {
    /// Seconds from the tour's start at which the step starts: the total times startPos,
    /// as the controller reckons a step's start (the ticks' waits not counted).
    float start;
    /// Seconds of the step's animation.
    float duration;
    /// Normalised position at which the step starts: the previous step's endPos, 0 for
    /// the first.
    float startPos;
    /// Normalised position at which the step ends: the running sum, in single precision,
    /// of each step's duration over the total. A seek to a position starts the first
    /// step whose endPos lies after it.
    float endPos;
    /// 0 a move (the closing move back to the starting camera too), 1 an orbit, 2 a
    /// hold (the camera rests).
    int kind;
    /// The element the step shows: its index among the tour's elements (the distinct
    /// non-null paths, in tour order); -1 for the closing move.
    int element;
    /// The standard view (0 to 6) in the standard-views tour; -1 in the orbit tour and
    /// for the closing move.
    int view;
  };
  /// The running tour's timeline: its number of steps (the closing move included) and
  /// its seconds in all, as its step table holds them. E_FAIL, with nothing written, when
  /// no tour runs (idle, ended, or a start refused). Calls nothing of the host.
  long GetTimeline(int& stepCount, float& totalSeconds) const;
  /// Step `index` (0 to the step count less 1) of the running tour's timeline. E_FAIL,
  /// with nothing written, when no tour runs or `index` is out of range. Calls nothing of
  /// the host.
  long GetTimelineStep(int index, TimelineStep& step) const;

 protected:
  RyxOrvPlayController();
  ~RyxOrvPlayController() override;
  /// The exit function handed to the host: deletes the controller. Returns 0.
  static int CleanUp(int);

 private:
  /// @cond RYX_INTERNAL
  // Not API from here to the end of the class: the controller's private state and
  // operations, which may change in any release.
  friend struct RyxOrvPlayControllerProbe;  // white-box access for the test suites

  RyxOrvPlayController(const RyxOrvPlayController&) = delete;
  RyxOrvPlayController& operator=(const RyxOrvPlayController&) = delete;

  // ---- controller object and lifecycle (control/ControllerLifecycle.cpp)
  // Ends a running tour without ReplayDone: drops its subscriptions, tick and clock,
  // takes the focus bag out of the viewpoint and gives the scene its appearance back.
  void TakeDownRunningTour();
  // Releases one tour's resources (paths, table, snapshot, focus bag, ghosting records)
  // without writing anything back to the scene; safe to call twice.
  void CleanUp();
  void DestroyFocusBag();

  // ---- step table (control/StepTable.cpp), laid out by the mode's description
  void SetStepCountAndTotal(int pathCount);
  void BuildStepTable();
  int FindStepByPos(float pos) const;  // -1 when no step holds pos
  float GetStepStartPos(int step) const;
  int FindStepByFocus(int focus) const;  // -1 when no step has that focus

  // ---- tour start (control/TourStart.cpp)
  void KeepPathsHeldBy(list<RyxRepPath>* paths);

  // ---- transport (control/Transport.cpp)
  void ViewerDestroyedCB(const char*, void*, RyxNotification*, void*, int);
  bool IsViewerBeingDestroyed(const RyxVizViewer* viewer) const;
  long SeekToFocus(int focus);

  // ---- step driver (control/StepDriver.cpp)
  void UpdateStep(int step, float t0);
  static void TimeoutViewerUpdateCB(RyxCommand* command, int, void*);
  void ViewerUpdateCB(const char*, void*, RyxNotification*, void*, int);
  void StepUpdateCB(const char*, void*, RyxNotification*, void*, int);
  void ReportPosition();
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

  // ---- leaf resolution, focus highlight, ghosting (emphasis/)
  void GetLeafRep(RyxRepPath* path, Ryx3DRep** leaf, Ryx3DBoundingSphere& sphere,
                  Ryx4x4Matrix& matrix, int& style) const;
  void SetFocusRep(Ryx3DRep* rep, Ryx4x4Matrix& matrix, const int& style);
  void ClearFocusRep();
  // The focus bag while it exists; null when none was made or the host has destroyed
  // it (its reference is then given back, and the next change of focus makes a new one).
  Ryx3DBagRep* FocusBag();
  // A new focus bag held through its reference; null when the host cannot make either.
  Ryx3DBagRep* MakeFocusBag();
  void GhostScene(Ryx3DViewpoint& main);
  void DeactivateForcedMaterials(Ryx3DBagRep* bag);
  void RestoreGhostedBags();
  void ReactivateForcedMaterials();

  // ---- class statics
  static RyxOrvPlayController* _controller;  // the singleton; null at load
  static double _Epsilon;                    // angle tolerance of the tween, fetched once
  static int _IsEpsilonInitialized;          // -1 until _Epsilon is fetched, then 1

  // ---- members, in declaration order
  list<RyxRepPath> _paths;           // the tour's paths, owned: deleted by CleanUp()
  RyxVizViewer* _viewer;             // viewer of the tour; not owned
  unsigned char _loop;               // loop flag of the tour start
  unsigned char _highlight;          // highlight flag of the tour start
  NavigationMode _navigationMode;    // 1 orbit tour, else standard views
  int _styleSlot;                    // rendering-style slot of the main viewpoint; < 0 none
  int _currentStep;                  // running step, -1 for none
  float _currentPos;                 // last reported normalised position
  Ryx3DViewpoint* _pausedView;       // camera to resume from; owned, ended with Release
  float _stepElapsed;                // seconds into the running step, never above _stepDuration
  float _stepStartOffset;            // seconds into the step when its clock was started
  float _stepDuration;               // seconds of the running animation
  float _totalDuration;              // seconds of the whole tour
  int _timerId;                      // host elapsed-time counter, -1 for none
  int _viewerDestroyedCb;            // id of the viewer-destroyed subscription, 0 for none
  int _animationEndCb;               // id of the end-of-animation subscription, 0 for none
  PlayStep* _steps;                  // the step table; owned
  int _stepCount;                    // records in _steps
  // The focus bag, which shows the focused leaf a second time, held through its weak
  // reference: the host may destroy it with the rest of the viewpoint's reps, and a
  // bag gone counts as none. The bag is owned (made and destroyed by the controller),
  // and so is the one reference.
  RyxRepWeakRef* _focusBagRef;
  Ryx3DRep* _focusRep;               // leaf in focus; not owned
  list<RyxRepWeakRef> _ghostedBags;  // ghosted top-level bags; each reference owned
  RyxGraphicAttributeSet* _savedAttributes;  // per ghosted bag; owned
  unsigned int* _savedInheritance;           // per ghosted bag; owned
  RyxGraphicMaterial** _savedMaterials;      // per ghosted bag, each holding a reference; owned
  int* _savedMaterialModes;                  // per ghosted bag; owned
  RyxGraphicMaterial* _ghostMaterial;        // shared ghost material, holding a reference
  list<RyxRepWeakRef> _forcedBags;  // bags whose forced material was switched off; owned refs
  list<RyxRepWeakRef> _styledBags;  // PLM bags whose rendering style was set to 0; owned refs
  RyxRawCollint _savedStyles;       // saved style values, parallel to _styledBags
  CameraState _from, _to;           // start and end camera of the running animation
  double _upAngle;                  // radians the up direction turns over the tween
  RyxMathLine _upAxis;
  double _projAngle;  // radians the projection direction turns
  RyxMathLine _projAxis;
  unsigned char _isOrbit;  // the running animation is an orbit
  double _orbitAngle;      // signed total turn of the running orbit (rad)
  RyxMathLine _orbitAxis;
  RyxRepWeakRef* _focusStyledRef;  // last PLM bag leaf in focus; holds a reference

  // ---- bookkeeping of our own
  // Membership of the paths and styled lists, so that append-unique finds a pointer
  // without scanning its list (the ghosted list is made unique with a set of the
  // pass's own; the forced list needs none: the ghosting pass walks each bag once).
  RyxPointerSet _pathsIndex;
  RyxPointerSet _styledIndex;
  // Bags the running ghosting pass has already walked: a bag reached twice (shared,
  // or both top-level and a child) is walked once. Empty outside the pass.
  RyxPointerSet _ghostVisited;
  // The viewer the viewer-destroyed subscription was made on (it may differ from
  // _viewer once CleanUp() has forgotten the tour's viewer); not owned.
  RyxVizViewer* _subscribedViewer;
  // Changes whenever a tour's resources are released or rebuilt, so that an operation
  // running across a notification can tell that a listener ended or replaced the tour.
  unsigned int _tourSerial;
  // Changes whenever a step is started, so that a step start interrupted by a listener
  // that seeks (a nested step start) leaves the camera to the listener's step.
  unsigned int _stepSerial;
  // The _stepSerial of the step whose animation is set up; a tick that comes while the
  // running step's start is still at work (a listener running the event loop) finds
  // it differs and draws nothing.
  unsigned int _animatedStepSerial;
  // The viewers whose destruction is being handled, innermost first, while
  // ViewerDestroyedCB runs: no tour may start on any of them. Destructions nest when a
  // listener of one destroys another viewer. Each entry lives in the frame of the
  // ViewerDestroyedCB that handles its viewer; the viewers are not owned.
  struct ViewerGoing {
    RyxVizViewer* viewer;
    const ViewerGoing* outer;
  };
  const ViewerGoing* _viewersBeingDestroyed;
  /// @endcond
};

/// Marker of the module; returns 1.
extern "C" RYX_ORV_API int VELDRAN_ZUB2_INTERNAL_RyxOrvPlayCommands();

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
/// the host's exit function only. Not API: everything below the class's `private:` (one
/// pointer to the controller's state, which the library keeps, and the entry points the
/// host calls it back through), left out of this reference; it may change in any
/// release.
#pragma once

#include "RyxCommand.h"
#include "RyxList.h"
#include "RyxOrvPlayCommandsExport.h"

class RyxRepPath;
class RyxVizViewer;
class RyxNotification;
class RyxOrvTour;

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
  // Not API from here to the end of the class: the controller's one pointer to its
  // state, kept in the library, and the entry points the host calls it back through.
  RyxOrvPlayController(const RyxOrvPlayController&) = delete;
  RyxOrvPlayController& operator=(const RyxOrvPlayController&) = delete;

  // The host calls these on the controller: the end of a step's animation, the
  // destruction of the tour's viewer, and the tick (a time-out the controller asked for).
  // Each hands the call to the tour.
  void StepUpdateCB(const char*, void*, RyxNotification*, void*, int);
  void ViewerDestroyedCB(const char*, void*, RyxNotification*, void*, int);
  static void TimeoutViewerUpdateCB(RyxCommand* command, int, void*);

  // The tour and its scene emphasis; owned. Null only when the controller's
  // construction could not have it (GetController() then hands out no controller).
  RyxOrvTour* _tour;
  /// @endcond
};

/// Marker of the module; returns 1.
extern "C" RYX_ORV_API int VELDRAN_ZUB2_INTERNAL_RyxOrvPlayCommands();

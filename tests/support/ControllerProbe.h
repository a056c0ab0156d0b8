// White-box access to a whole controller, for what only it can show: the tests and
// benchmarks of tours run through the public operations and the host's event loop, and
// the random tester, look at the state of the controller's tour as they go. The tour
// and its scene emphasis on their own are tested through TourHarness.h.
//
// The controller's state lives in its tour (control/Tour.h), which holds the scene
// emphasis (emphasis/SceneEmphasis.h); the controller keeps one private pointer to it.
// Probe::Make() builds a fresh controller that is not the process singleton, so a
// test can exercise one object from construction to destruction, and the accessors
// below reach the state of a controller's tour by the names it has there.
//
// The tour pointer is private and the controller names no friend: the probe reads it
// through an explicit instantiation, in which the language does not check access to the
// member named (ControllerProbe.cpp). Nothing of the library depends on this header.
#pragma once

#include "RyxOrvPlayController.h"
#include "RyxRep.h"
#include "common/PlayStep.h"
#include "control/Tour.h"

namespace controller_probe {

// The controller's tour (ControllerProbe.cpp).
RyxOrvTour& TourOf(const RyxOrvPlayController& c);

// A controller made with its protected constructor, and destroyed.
struct MadeController : RyxOrvPlayController {
  static int Exit(int code) { return CleanUp(code); }
};

}  // namespace controller_probe

struct RyxOrvPlayControllerProbe {
  using C = RyxOrvPlayController;

  static C* Make() { return new controller_probe::MadeController(); }
  static void Destroy(C* c) { delete static_cast<controller_probe::MadeController*>(c); }
  static C*& Singleton() { return RyxOrvTour::_controller; }
  static int ExitFunction(int code) { return controller_probe::MadeController::Exit(code); }

  // The controller's tour (never null for a controller the tests are handed).
  static RyxOrvTour& Tour(const C& c) { return controller_probe::TourOf(c); }
  static SceneEmphasis& Emphasis(const C& c) { return Tour(c)._emphasis; }

#define RYX_PROBE_MEMBER(name)    \
  static auto& name(const C& c) { \
    return Tour(c)._##name;       \
  }
  RYX_PROBE_MEMBER(paths)
  RYX_PROBE_MEMBER(viewer)
  RYX_PROBE_MEMBER(currentStep)
  RYX_PROBE_MEMBER(currentPos)
  RYX_PROBE_MEMBER(pausedView)
  RYX_PROBE_MEMBER(stepElapsed)
  RYX_PROBE_MEMBER(timerId)
  RYX_PROBE_MEMBER(viewerDestroyedCb)
  RYX_PROBE_MEMBER(animationEndCb)
  RYX_PROBE_MEMBER(steps)
  RYX_PROBE_MEMBER(stepCount)
  RYX_PROBE_MEMBER(isOrbit)
  RYX_PROBE_MEMBER(subscribedViewer)
#undef RYX_PROBE_MEMBER
  static auto& focusRep(const C& c) {
    return Emphasis(c)._focusRep;
  }
  // The focus bag while it exists (the emphasis holds it through its weak reference).
  static Ryx3DBagRep* focusBag(const C& c) {
    RyxRepWeakRef* ref = Emphasis(c)._focusBagRef;
    return ref != nullptr ? static_cast<Ryx3DBagRep*>(ref->GetRep()) : nullptr;
  }

  static int FindStepByPos(const C& c, float pos) {
    return Tour(c).FindStepByPos(pos);
  }
  // The tick as the host's time-out calls it.
  static void Tick(C& c) {
    Tour(c).ViewerUpdateCB();
  }
};

using Probe = RyxOrvPlayControllerProbe;

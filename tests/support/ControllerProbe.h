// White-box access to the tour controller for the test suites and benchmarks.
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
  static double& Epsilon() { return RyxOrvTour::_Epsilon; }
  static int& IsEpsilonInitialized() { return RyxOrvTour::_IsEpsilonInitialized; }

  // The controller's tour (never null for a controller the tests are handed).
  static RyxOrvTour& Tour(const C& c) { return controller_probe::TourOf(c); }
  static SceneEmphasis& Emphasis(const C& c) { return Tour(c)._emphasis; }

#define RYX_PROBE_MEMBER(name)    \
  static auto& name(const C& c) { \
    return Tour(c)._##name;       \
  }
#define RYX_PROBE_EMPHASIS(name)  \
  static auto& name(const C& c) { \
    return Emphasis(c)._##name;   \
  }
  RYX_PROBE_MEMBER(paths)
  RYX_PROBE_MEMBER(viewer)
  RYX_PROBE_MEMBER(loop)
  RYX_PROBE_MEMBER(highlight)
  RYX_PROBE_MEMBER(navigationMode)
  RYX_PROBE_MEMBER(styleSlot)
  RYX_PROBE_MEMBER(currentStep)
  RYX_PROBE_MEMBER(currentPos)
  RYX_PROBE_MEMBER(pausedView)
  RYX_PROBE_MEMBER(stepElapsed)
  RYX_PROBE_MEMBER(stepStartOffset)
  RYX_PROBE_MEMBER(stepDuration)
  RYX_PROBE_MEMBER(totalDuration)
  RYX_PROBE_MEMBER(timerId)
  RYX_PROBE_MEMBER(viewerDestroyedCb)
  RYX_PROBE_MEMBER(animationEndCb)
  RYX_PROBE_MEMBER(steps)
  RYX_PROBE_MEMBER(stepCount)
  RYX_PROBE_EMPHASIS(focusBagRef)
  RYX_PROBE_EMPHASIS(focusRep)
  RYX_PROBE_EMPHASIS(ghostedBags)
  RYX_PROBE_EMPHASIS(savedAttributes)
  RYX_PROBE_EMPHASIS(savedInheritance)
  RYX_PROBE_EMPHASIS(savedMaterials)
  RYX_PROBE_EMPHASIS(savedMaterialModes)
  RYX_PROBE_EMPHASIS(ghostMaterial)
  RYX_PROBE_EMPHASIS(forcedBags)
  RYX_PROBE_EMPHASIS(styledBags)
  RYX_PROBE_EMPHASIS(savedStyles)
  RYX_PROBE_MEMBER(from)
  RYX_PROBE_MEMBER(to)
  RYX_PROBE_MEMBER(upAngle)
  RYX_PROBE_MEMBER(upAxis)
  RYX_PROBE_MEMBER(projAngle)
  RYX_PROBE_MEMBER(projAxis)
  RYX_PROBE_MEMBER(isOrbit)
  RYX_PROBE_MEMBER(orbitAngle)
  RYX_PROBE_MEMBER(orbitAxis)
  RYX_PROBE_EMPHASIS(focusStyledRef)
  RYX_PROBE_MEMBER(subscribedViewer)
  RYX_PROBE_MEMBER(tourSerial)
  RYX_PROBE_MEMBER(stepSerial)
  RYX_PROBE_MEMBER(pathsIndex)
  RYX_PROBE_EMPHASIS(styledIndex)
  RYX_PROBE_EMPHASIS(ghostVisited)
  RYX_PROBE_MEMBER(animatedStepSerial)
  RYX_PROBE_MEMBER(viewersBeingDestroyed)
#undef RYX_PROBE_MEMBER
#undef RYX_PROBE_EMPHASIS

  // The focus bag while it exists (the emphasis holds it through its weak reference).
  static Ryx3DBagRep* focusBag(const C& c) {
    RyxRepWeakRef* ref = Emphasis(c)._focusBagRef;
    return ref != nullptr ? static_cast<Ryx3DBagRep*>(ref->GetRep()) : nullptr;
  }

  // The tour's and the emphasis's operations.
  static void CleanUp(C& c) {
    Tour(c).CleanUp();
  }
  static void SetStepCountAndTotal(C& c, int n) {
    Tour(c).SetStepCountAndTotal(n);
  }
  static void BuildStepTable(C& c) {
    Tour(c).BuildStepTable();
  }
  static int FindStepByPos(const C& c, float pos) {
    return Tour(c).FindStepByPos(pos);
  }
  static float GetStepStartPos(const C& c, int step) {
    return Tour(c).GetStepStartPos(step);
  }
  static int FindStepByFocus(const C& c, int focus) {
    return Tour(c).FindStepByFocus(focus);
  }
  static void UpdateStep(C& c, int step, float t0) {
    Tour(c).UpdateStep(step, t0);
  }
  static void Tick(C& c) {
    Tour(c).ViewerUpdateCB();
  }
  static void StepUpdate(C& c) {
    Tour(c).StepUpdateCB();
  }
  static float Interpolate(const C& c, float t, float d, float a, float b) {
    return Tour(c).Interpolate(t, d, a, b);
  }
  static void AnimateViewpoint(C& c, const Ryx3DViewpoint& from, const Ryx3DViewpoint& to,
                               float duration, float t0) {
    Tour(c).AnimateViewpoint(from, to, duration, t0);
  }
  static void RotateViewpoint(C& c, const Ryx3DViewpoint& vp, double angle, RyxMathLine& axis,
                              float duration, float t0) {
    Tour(c).RotateViewpoint(vp, angle, axis, duration, t0);
  }
  static void UpdateViewpoint(C& c, float t) {
    Tour(c).UpdateViewpoint(t);
  }
  static void SetStdViewpoint(C& c, Ryx3DViewpoint& vp, int index) {
    Tour(c).SetStdViewpoint(vp, index);
  }
  static void PlanKeyframes(C& c, Ryx3DViewpoint& main) {
    Tour(c).PlanKeyframes(main);
  }
  static void GetLeafRep(const C& c, RyxRepPath* path, Ryx3DRep** leaf, Ryx3DBoundingSphere& sphere,
                         Ryx4x4Matrix& matrix, int& style) {
    Tour(c).GetLeafRep(path, leaf, sphere, matrix, style);
  }
  static void SetFocusRep(C& c, Ryx3DRep* rep, Ryx4x4Matrix& m, const int& style) {
    Emphasis(c).SetFocusRep(rep, m, style);
  }
  static void ClearFocusRep(C& c) {
    Emphasis(c).ClearFocusRep();
  }
  static void GhostScene(C& c, Ryx3DViewpoint& main) {
    Emphasis(c).GhostScene(main);
  }
  static void DeactivateForcedMaterials(C& c, Ryx3DBagRep* bag) {
    Emphasis(c).DeactivateForcedMaterials(bag);
  }
  static void RestoreGhostedBags(C& c) {
    Emphasis(c).RestoreGhostedBags();
  }
  static void ReactivateForcedMaterials(C& c) {
    Emphasis(c).ReactivateForcedMaterials();
  }
};

using Probe = RyxOrvPlayControllerProbe;

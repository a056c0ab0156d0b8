// White-box access to the tour controller for the test suites and benchmarks.
//
// The controller declares this struct its friend; nothing of the library depends on
// it. Probe::Make() builds a fresh controller that is not the process singleton, so a
// test can exercise one object from construction to destruction.
#pragma once

#include "RyxOrvPlayController.h"
#include "RyxRep.h"
#include "common/PlayStep.h"

struct RyxOrvPlayControllerProbe {
  using C = RyxOrvPlayController;

  static C* Make() { return new C(); }
  static void Destroy(C* c) { delete c; }
  static C*& Singleton() { return C::_controller; }
  static int ExitFunction(int code) { return C::CleanUp(code); }
  static double& Epsilon() { return C::_Epsilon; }
  static int& IsEpsilonInitialized() { return C::_IsEpsilonInitialized; }

#define RYX_PROBE_MEMBER(name) \
  static auto& name(C& c) {    \
    return c._##name;          \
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
  RYX_PROBE_MEMBER(focusBagRef)
  RYX_PROBE_MEMBER(focusRep)
  RYX_PROBE_MEMBER(ghostedBags)
  RYX_PROBE_MEMBER(savedAttributes)
  RYX_PROBE_MEMBER(savedInheritance)
  RYX_PROBE_MEMBER(savedMaterials)
  RYX_PROBE_MEMBER(savedMaterialModes)
  RYX_PROBE_MEMBER(ghostMaterial)
  RYX_PROBE_MEMBER(forcedBags)
  RYX_PROBE_MEMBER(styledBags)
  RYX_PROBE_MEMBER(savedStyles)
  RYX_PROBE_MEMBER(from)
  RYX_PROBE_MEMBER(to)
  RYX_PROBE_MEMBER(upAngle)
  RYX_PROBE_MEMBER(upAxis)
  RYX_PROBE_MEMBER(projAngle)
  RYX_PROBE_MEMBER(projAxis)
  RYX_PROBE_MEMBER(isOrbit)
  RYX_PROBE_MEMBER(orbitAngle)
  RYX_PROBE_MEMBER(orbitAxis)
  RYX_PROBE_MEMBER(focusStyledRef)
  RYX_PROBE_MEMBER(subscribedViewer)
  RYX_PROBE_MEMBER(tourSerial)
  RYX_PROBE_MEMBER(stepSerial)
  RYX_PROBE_MEMBER(pathsIndex)
  RYX_PROBE_MEMBER(styledIndex)
  RYX_PROBE_MEMBER(ghostVisited)
  RYX_PROBE_MEMBER(animatedStepSerial)
  RYX_PROBE_MEMBER(viewersBeingDestroyed)
#undef RYX_PROBE_MEMBER

  // The focus bag while it exists (the controller holds it through its weak reference).
  static Ryx3DBagRep* focusBag(C& c) {
    return c._focusBagRef != nullptr ? static_cast<Ryx3DBagRep*>(c._focusBagRef->GetRep())
                                     : nullptr;
  }

  // Private operations, forwarded.
  static void CleanUp(C& c) {
    c.CleanUp();
  }
  static void SetStepCountAndTotal(C& c, int n) {
    c.SetStepCountAndTotal(n);
  }
  static void BuildStepTable(C& c) {
    c.BuildStepTable();
  }
  static int FindStepByPos(const C& c, float pos) {
    return c.FindStepByPos(pos);
  }
  static float GetStepStartPos(const C& c, int step) {
    return c.GetStepStartPos(step);
  }
  static int FindStepByFocus(const C& c, int focus) {
    return c.FindStepByFocus(focus);
  }
  static void UpdateStep(C& c, int step, float t0) {
    c.UpdateStep(step, t0);
  }
  static void Tick(C& c) {
    c.ViewerUpdateCB(nullptr, nullptr, nullptr, nullptr, 0);
  }
  static void StepUpdate(C& c) {
    c.StepUpdateCB(nullptr, nullptr, nullptr, nullptr, 0);
  }
  static void TimeoutViewerUpdateCB(RyxCommand* cmd) {
    C::TimeoutViewerUpdateCB(cmd, 0, nullptr);
  }
  static float Interpolate(const C& c, float t, float d, float a, float b) {
    return c.Interpolate(t, d, a, b);
  }
  static void AnimateViewpoint(C& c, const Ryx3DViewpoint& from, const Ryx3DViewpoint& to,
                               float duration, float t0) {
    c.AnimateViewpoint(from, to, duration, t0);
  }
  static void RotateViewpoint(C& c, const Ryx3DViewpoint& vp, double angle, RyxMathLine& axis,
                              float duration, float t0) {
    c.RotateViewpoint(vp, angle, axis, duration, t0);
  }
  static void UpdateViewpoint(C& c, float t) {
    c.UpdateViewpoint(t);
  }
  static void SetStdViewpoint(C& c, Ryx3DViewpoint& vp, int index) {
    c.SetStdViewpoint(vp, index);
  }
  static void PlanKeyframes(C& c, Ryx3DViewpoint& main) {
    c.PlanKeyframes(main);
  }
  static void GetLeafRep(const C& c, RyxRepPath* path, Ryx3DRep** leaf, Ryx3DBoundingSphere& sphere,
                         Ryx4x4Matrix& matrix, int& style) {
    c.GetLeafRep(path, leaf, sphere, matrix, style);
  }
  static void SetFocusRep(C& c, Ryx3DRep* rep, Ryx4x4Matrix& m, const int& style) {
    c.SetFocusRep(rep, m, style);
  }
  static void ClearFocusRep(C& c) {
    c.ClearFocusRep();
  }
  static void GhostScene(C& c, Ryx3DViewpoint& main) {
    c.GhostScene(main);
  }
  static void DeactivateForcedMaterials(C& c, Ryx3DBagRep* bag) {
    c.DeactivateForcedMaterials(bag);
  }
  static void RestoreGhostedBags(C& c) {
    c.RestoreGhostedBags();
  }
  static void ReactivateForcedMaterials(C& c) {
    c.ReactivateForcedMaterials();
  }
};

using Probe = RyxOrvPlayControllerProbe;

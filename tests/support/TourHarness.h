// A tour on its own, for the tests and benchmarks of the tour and its parts: a command
// that owns a tour as the controller does. The tour's subscriptions and time-outs are
// made in the harness's name, its notifications are sent on the harness's callback
// manager, and the host calls the tour back through the harness's entry points.
#pragma once

#include "RyxCommand.h"
#include "RyxRep.h"
#include "common/PlayStep.h"
#include "control/Tour.h"

class TourHarness : public RyxCommand {
 public:
  TourHarness() : RyxCommand(nullptr, nullptr), tour(*this, Hooks()) {}
  TourHarness(const TourHarness&) = delete;
  TourHarness& operator=(const TourHarness&) = delete;

  RyxOrvTour tour;

 private:
  static TourHooks Hooks() {
    return TourHooks{static_cast<RyxCallbackMethod>(&TourHarness::StepEnded),
                     static_cast<RyxCallbackMethod>(&TourHarness::ViewerGoing), &TourHarness::Tick};
  }
  void StepEnded(const char*, void*, RyxNotification*, void*, int) { tour.StepUpdateCB(); }
  void ViewerGoing(const char*, void*, RyxNotification*, void*, int) { tour.ViewerDestroyedCB(); }
  static void Tick(RyxCommand* command, int, void*) {
    if (command != nullptr) static_cast<TourHarness*>(command)->tour.ViewerUpdateCB();
  }
};

// A tour of its own, made and destroyed with the holder; reached with -> and *.
struct OwnTour {
  OwnTour() : harness(new TourHarness()) {}
  ~OwnTour() { delete harness; }
  OwnTour(const OwnTour&) = delete;
  OwnTour& operator=(const OwnTour&) = delete;
  RyxOrvTour* operator->() const { return &harness->tour; }
  RyxOrvTour& operator*() const { return harness->tour; }
  TourHarness* harness;
};

// The focus bag while it exists, read without touching the emphasis's reference (the
// emphasis holds the bag through its weak reference).
inline Ryx3DBagRep* FocusBagOf(const SceneEmphasis& emphasis) {
  RyxRepWeakRef* ref = emphasis._focusBagRef;
  return ref != nullptr ? static_cast<Ryx3DBagRep*>(ref->GetRep()) : nullptr;
}

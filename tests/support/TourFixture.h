// A small world for tour tests: a virtual-time application, a viewer, parts to tour
// and a recorder of the controller's notifications.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ControllerProbe.h"
#include "RyxApplication.h"
#include "RyxHostDiagnostics.h"
#include "RyxOrvPlayController.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"

// One notification as a listener saw it.
struct Notice {
  std::string name;  // "PosChanged", "FocusChanged" or "ReplayDone"
  double ms;         // virtual time
  float pos;         // GetPos inside the listener (NaN when it failed)
  int focus;         // GetFocus inside the listener (-1 when it failed)
  int step;          // the running step
};

class TourFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    countsBefore = RyxGetLiveCounts();
    viewer = std::make_unique<RyxVizViewer>(800.0f, 600.0f);
    Ryx3DViewpoint& camera = viewer->GetMain3DViewpoint();
    camera.SetOrigin(RyxMathPointf(0, -30, 10));
    camera.SetTarget(RyxMathPointf(0, 0, 0));
    camera.SetSightDirectionAs(RyxMathDirectionf(RyxMathVectorf(0, 30, -10)));
    camera.SetUpDirection(RyxMathDirectionf(RyxMathVectorf(0, 10, 30)));
    startCamera = camera;
    controller = RyxOrvPlayController::GetController();
    ASSERT_NE(controller, nullptr);
  }

  void TearDown() override {
    // The host deletes the controller at exit; do it now so each test ends clean.
    RyxRunExitFunctions();
    Unlisten();
    viewer.reset();
    for (Ryx3DRep* rep : parts)
      rep->DestroyRep();
    parts.clear();
    paths.RemoveAll();
  }

  // A displayed part whose model offers a product interface, with a usable sphere.
  Ryx3DRep* MakePart(float x, float y, float z, float radius = 1.0f) {
    Ryx3DRep* rep = Ryx3DRep::CreateRep();
    rep->SetModelIdentificator(new RyxModelIdentificator(new RyxModelObject({"RyxIPLMProducts"})));
    rep->SetBoundingElement(Ryx3DBoundingSphere(RyxMathPointf(x, y, z), radius, 5));
    parts.push_back(rep);
    viewer->GetMain3DViewpoint().AddRep(rep);
    return rep;
  }

  // Appends a one-element path to `paths` for each of n new parts.
  void AddParts(int n) {
    for (int i = 0; i < n; ++i)
      paths.Append(new RyxRepPath({MakePart(static_cast<float>(4 * i), 0.0f, 0.0f)}));
  }

  long Start(int n, bool loop, bool highlight, int mode) {
    AddParts(n);
    return controller->Play(&paths, viewer.get(), loop ? 1 : 0, highlight ? 1 : 0,
                            static_cast<RyxOrvPlayController::NavigationMode>(mode));
  }

  // Records every notification of the controller.
  void Listen() {
    RyxCallbackManager* manager = controller->GetCallbackManager();
    for (const char* name :
         {RyxOrvPlayController::PosChanged(), RyxOrvPlayController::FocusChanged(),
          RyxOrvPlayController::ReplayDone()}) {
      std::string shortName = name == RyxOrvPlayController::PosChanged()     ? "PosChanged"
                              : name == RyxOrvPlayController::FocusChanged() ? "FocusChanged"
                                                                             : "ReplayDone";
      subscriptions.push_back(manager->Subscribe(
          name,
          [this, shortName](const char*, void*, RyxNotification*, void*, int) {
            Notice n{shortName, app.NowMs(), 0.0f, -1, Probe::currentStep(*controller)};
            if (controller->GetPos(n.pos) != S_OK) n.pos = std::numeric_limits<float>::quiet_NaN();
            if (controller->GetFocus(n.focus) != S_OK) n.focus = -1;
            notices.push_back(n);
            if (onNotice) onNotice(n);
          },
          nullptr));
    }
  }

  void Unlisten() {
    if (RyxOrvPlayController* c = Probe::Singleton()) {
      if (RyxCallbackManager* manager = c->GetCallbackManager())
        for (int id : subscriptions)
          manager->Unsubscribe(id);
    }
    subscriptions.clear();
  }

  std::vector<Notice> NoticesNamed(const std::string& name) const {
    std::vector<Notice> out;
    for (const Notice& n : notices)
      if (n.name == name) out.push_back(n);
    return out;
  }

  // Runs the event loop until the tour has sent ReplayDone (or `limitMs` passes).
  void RunToEnd(double limitMs = 3600 * 1000.0) {
    app.RunUntilIdle(limitMs, [this] { return !NoticesNamed("ReplayDone").empty(); });
  }

  RyxApplication app;
  std::unique_ptr<RyxVizViewer> viewer;
  Ryx3DViewpoint startCamera;
  RyxOrvPlayController* controller = nullptr;
  std::vector<Ryx3DRep*> parts;
  list<RyxRepPath> paths;  // the caller's list; the paths in it pass to the controller
  std::vector<Notice> notices;
  std::function<void(const Notice&)> onNotice;
  std::vector<int> subscriptions;
  RyxLiveCounts countsBefore;
};

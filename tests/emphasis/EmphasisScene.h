// A small scene for the emphasis tests: a viewer, a fresh highlighted tour that believes
// it is running in it, whose scene emphasis the tests drive, and helpers that make reps,
// bags, PLM bags and materials. Everything made here is destroyed after the tour.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RyxCommand.h"
#include "RyxGraphic.h"
#include "RyxHostDiagnostics.h"
#include "RyxObject.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"
#include "TourHarness.h"

class EmphasisScene : public ::testing::Test {
 protected:
  void SetUp() override {
    tour = std::make_unique<OwnTour>();
    T()._viewer = &viewer;
    T()._highlight = 1;
    T()._styleSlot = 0;
    tour->harness->GetCallbackManager()->Subscribe(
        RyxOrvPlayController::FocusChanged(),
        [this](const char*, void*, RyxNotification*, void*, int) {
          ++focusChanges;
          if (onFocusChanged) onFocusChanged();
        },
        nullptr);
  }

  void TearDown() override {
    tour.reset();
    for (Ryx3DRep* rep : owned)
      rep->DestroyRep();
    owned.clear();
  }

  RyxOrvTour& T() { return **tour; }
  SceneEmphasis& E() { return T()._emphasis; }
  Ryx3DViewpoint& Main() { return viewer.GetMain3DViewpoint(); }

  template <class R>
  R* Keep(R* rep) {
    owned.push_back(rep);
    return rep;
  }
  Ryx3DRep* Rep() { return Keep(Ryx3DRep::CreateRep()); }
  Ryx3DBagRep* Bag() { return Keep(Ryx3DBagRep::CreateRep()); }
  Ryx3DPLMBagRep* PLMBag(int slot0Style) {
    Ryx3DPLMBagRep* bag = Keep(Ryx3DPLMBagRep::CreateRep());
    bag->SetPLMRenderingStyle(0, slot0Style);
    return bag;
  }
  // Destroys a rep made here before the scene ends.
  void DestroyNow(Ryx3DRep* rep) {
    owned.erase(std::find(owned.begin(), owned.end(), rep));
    rep->DestroyRep();
  }
  // Gives `rep` a model object offering `interfaces`.
  static void Model(Ryx3DRep* rep, std::vector<std::string> interfaces) {
    rep->SetModelIdentificator(
        new RyxModelIdentificator(new RyxModelObject(std::move(interfaces))));
  }
  // A new material used by `rep` in `mode`; it lives as long as a rep holds it.
  static RyxGraphicMaterial* Material(RyxRep* rep, int mode) {
    RyxGraphicMaterial* material = new RyxGraphicMaterial();
    rep->SetMaterial(material);
    rep->SetMaterialMode(mode);
    material->Destroy();  // the scene's builder is done with it
    return material;
  }

  RyxVizViewer viewer{800.0f, 600.0f};
  std::unique_ptr<OwnTour> tour;
  std::vector<Ryx3DRep*> owned;
  int focusChanges = 0;
  std::function<void()> onFocusChanged;
};

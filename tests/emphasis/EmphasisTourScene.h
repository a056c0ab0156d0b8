// A highlighted scene played through the public operations in virtual time: a
// top-level PLM bag holding the toured parts and a backdrop, with what every rep
// showed before the tour, for tests that check the scene is given back whole.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "SceneLook.h"
#include "TourFixture.h"

class EmphasisTour : public TourFixture {
 protected:
  // A top-level PLM bag `group` that forces its material, holding `n` displayed parts
  // (the first a PLM bag with a style of its own), and a top-level `backdrop` bag
  // without material whose child forces its own. One path {group, part} per part.
  void BuildScene(int n) {
    group = Keep(Ryx3DPLMBagRep::CreateRep());
    group->SetPLMRenderingStyle(0, 6);
    group->SetPLMRenderingStyle(1, 8);
    group->SetInheritanceField(0x80800000u | 0x2A);
    RyxGraphicAttributeSet set;
    set.b = 3;
    set.alpha = 90;
    group->SetGraphicAttributeSet(set);
    GiveMaterial(group, 2);
    viewer->GetMain3DViewpoint().AddRep(group);
    for (int i = 0; i < n; ++i) {
      Ryx3DRep* part;
      if (i == 0) {
        Ryx3DPLMBagRep* plm = Ryx3DPLMBagRep::CreateRep();
        plm->SetPLMRenderingStyle(0, 9);
        part = plm;
      } else {
        part = Ryx3DRep::CreateRep();
      }
      part->SetModelIdentificator(
          new RyxModelIdentificator(new RyxModelObject({"RyxIPLMProducts"})));
      part->SetBoundingElement(
          Ryx3DBoundingSphere(RyxMathPointf(static_cast<float>(4 * i), 0, 0), 1.0f, 5));
      group->AddChild(Keep(part));
      shown.push_back(part);
      paths.Append(new RyxRepPath({group, part}));
    }
    backdrop = Keep(Ryx3DBagRep::CreateRep());
    Ryx3DBagRep* forcing = Keep(Ryx3DBagRep::CreateRep());
    GiveMaterial(forcing, 2);
    backdrop->AddChild(forcing);
    viewer->GetMain3DViewpoint().AddRep(backdrop);
    for (Ryx3DRep* rep : parts)
      before.push_back(LookOf(rep));
    topLevelBefore = TopLevel();
    countsAtStart = RyxGetLiveCounts();
  }

  long Play(list<RyxRepPath>& tourPaths, bool loop, bool highlight, int mode) {
    return controller->Play(&tourPaths, viewer.get(), loop ? 1 : 0, highlight ? 1 : 0,
                            static_cast<RyxOrvPlayController::NavigationMode>(mode));
  }

  // The scene is as BuildScene left it: every rep's look, the top-level reps, and the
  // host's live reps, weak references and materials. A running tour holds the weak
  // references of its `heldLeaves` leaves.
  void ExpectSceneAsBuilt(const char* when, long heldLeaves = 0) {
    SCOPED_TRACE(when);
    for (size_t i = 0; i < parts.size(); ++i)
      ExpectSameLook(LookOf(parts[i]), before[i], "rep");
    EXPECT_EQ(TopLevel(), topLevelBefore);
    const RyxLiveCounts now = RyxGetLiveCounts();
    EXPECT_EQ(now.reps, countsAtStart.reps);
    EXPECT_EQ(now.weakRefs, countsAtStart.weakRefs + heldLeaves);
    EXPECT_EQ(now.materials, countsAtStart.materials);
  }

  std::vector<Ryx3DRep*> TopLevel() const {
    const list<Ryx3DRep>& reps = viewer->GetMain3DViewpoint().GetRepList();
    std::vector<Ryx3DRep*> out;
    for (int i = 0; i < reps.Size(); ++i)
      out.push_back(reps[i]);
    return out;
  }

  std::vector<int> FocusSteps() const {
    std::vector<int> steps;
    for (const Notice& n : NoticesNamed("FocusChanged"))
      steps.push_back(n.step);
    return steps;
  }

  template <class R>
  R* Keep(R* rep) {
    parts.push_back(rep);
    return rep;
  }
  static void GiveMaterial(RyxRep* rep, int mode) {
    RyxGraphicMaterial* material = new RyxGraphicMaterial();
    rep->SetMaterial(material);
    rep->SetMaterialMode(mode);
    material->Destroy();  // the scene's builder is done with it
  }

  Ryx3DPLMBagRep* group = nullptr;
  Ryx3DBagRep* backdrop = nullptr;
  std::vector<Ryx3DRep*> shown;  // the displayed parts, in path order
  std::vector<Look> before;      // per rep of `parts`
  std::vector<Ryx3DRep*> topLevelBefore;
  RyxLiveCounts countsAtStart;
};

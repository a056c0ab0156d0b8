// Small scenes for the rendering tests: reps, bags and materials made on the host
// layer and destroyed with the fixture, a viewer with a known camera, and an
// offscreen renderer made on demand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/GlContext.h"
#include "render/Renderer.h"
#include "RyxGraphic.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"

class RenderScene : public ::testing::Test {
 protected:
  void TearDown() override {
    renderer.reset();
    context.reset();
    viewer.reset();
    for (Ryx3DRep* rep : owned)
      if (rep->IsAKindOf("Ryx3DBagRep")) static_cast<Ryx3DBagRep*>(rep)->RemoveChildren();
    for (Ryx3DRep* rep : owned)
      rep->DestroyRep();
    owned.clear();
  }

  template <class R>
  R* Keep(R* rep) {
    owned.push_back(rep);
    return rep;
  }
  // A part drawn as its sphere.
  Ryx3DRep* Ball(float x, float y, float z, float radius) {
    Ryx3DRep* rep = Keep(Ryx3DRep::CreateRep());
    rep->SetBoundingElement(Ryx3DBoundingSphere(RyxMathPointf(x, y, z), radius, 5));
    return rep;
  }
  Ryx3DBagRep* Bag(std::vector<Ryx3DRep*> children) {
    Ryx3DBagRep* bag = Keep(Ryx3DBagRep::CreateRep());
    for (Ryx3DRep* child : children)
      bag->AddChild(child);
    return bag;
  }
  Ryx3DPLMBagRep* PlmBag(int style, std::vector<Ryx3DRep*> children) {
    Ryx3DPLMBagRep* bag = Keep(Ryx3DPLMBagRep::CreateRep());
    bag->SetPLMRenderingStyle(0, style);
    for (Ryx3DRep* child : children)
      bag->AddChild(child);
    return bag;
  }
  // A material of one colour (all three types) used by `rep` in `mode`.
  static RyxGraphicMaterial* Paint(RyxRep* rep, double r, double g, double b, int mode = 1) {
    auto* material = new RyxGraphicMaterial();
    for (int type = 0; type < 3; ++type)
      material->SetColor(type, r, g, b);
    rep->SetMaterial(material);
    rep->SetMaterialMode(mode);
    material->Destroy();  // the rep's reference keeps it
    return material;
  }
  static void Translate(Ryx3DBagRep* bag, double x, double y, double z) {
    Ryx4x4Matrix m;
    m(3, 0) = x, m(3, 1) = y, m(3, 2) = z;
    bag->SetMatrix(m);
  }

  // A viewer of `w` × `h` looking down -z from (0, 0, distance) at the origin.
  RyxVizViewer& View(float w, float h, float distance = 10, int projection = 1, float zoom = 4) {
    viewer = std::make_unique<RyxVizViewer>(w, h);
    Ryx3DViewpoint& c = viewer->GetMain3DViewpoint();
    c.SetOrigin(RyxMathPointf(0, 0, distance));
    c.SetTarget(RyxMathPointf(0, 0, 0));
    c.SetSightDirectionAs(RyxMathDirectionf(0, 0, -1));
    c.SetUpDirection(RyxMathDirectionf(0, 1, 0));
    c.SetProjectionType(projection);
    c.SetZoom(zoom);
    return *viewer;
  }

  // Draws what the viewer shows at `w` × `h` with flat background `settings`.
  ryxtour::render::Image Draw(int w, int h) {
    std::string error;
    if (context == nullptr) {
      context = ryxtour::render::GlContext::Create(&error);
      EXPECT_NE(context, nullptr) << error;
      if (context == nullptr) return {};
      renderer = ryxtour::render::Renderer::Create(settings, &error);
      EXPECT_NE(renderer, nullptr) << error;
      if (renderer == nullptr) return {};
    }
    const ryxtour::render::FrameScene frame =
        ryxtour::render::CaptureFrame(*viewer, w, h, renderer->Settings());
    EXPECT_TRUE(renderer->Draw(frame, w, h, &error)) << error;
    return renderer->Read();
  }

  ryxtour::render::RenderSettings settings = [] {
    ryxtour::render::RenderSettings s;
    s.backgroundTop = s.backgroundBottom = {0.2f, 0.2f, 0.2f};  // 51 in 8 bits
    return s;
  }();
  std::unique_ptr<RyxVizViewer> viewer;
  std::unique_ptr<ryxtour::render::GlContext> context;
  std::unique_ptr<ryxtour::render::Renderer> renderer;
  std::vector<Ryx3DRep*> owned;
};

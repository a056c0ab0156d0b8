// A small scene drawn and compared with its reference picture (data/), pixel by
// pixel: a flat-shaded box mesh with its edges, turned under its bag, a sphere, a
// translucent sphere in front of both, and a parallel view of the same.
//
// After a deliberate change of the picture, write new references with
//   RYX_UPDATE_REFERENCES=1 build/default/tests/render/render_tests --gtest_filter='Reference*'
// and look at them before committing them.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdlib>

#include "ProcessTemp.h"
#include "ReferencePicture.h"
#include "RenderScene.h"

namespace {

using ryxtour::render::Image;

// Channels may differ by kTolerance; a few pixels along edges (anti-aliasing of other
// GL implementations) by more.
constexpr int kTolerance = 3;
constexpr double kOutlierShare = 0.005;

std::shared_ptr<const RyxMesh> Box(float sx, float sy, float sz) {
  std::vector<float> p;
  for (int i = 0; i < 8; ++i)
    p.insert(p.end(), {(i & 1 ? sx : -sx), (i & 2 ? sy : -sy), (i & 4 ? sz : -sz)});
  // Counter-clockwise seen from outside.
  std::vector<std::uint32_t> t = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                  2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  return RyxMesh::Make(p, {}, t);
}

struct ReferenceCase {
  const char* name;
  int projection;
};
// Test names and failures name the case.
void PrintTo(const ReferenceCase& c, std::ostream* os) {
  *os << c.name;
}

class Reference : public RenderScene, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(Reference, MatchesItsPicture) {
  View(160, 120, 10, GetParam().projection, 4.5f);
  Ryx3DViewpoint& c = viewer->GetMain3DViewpoint();
  c.SetOrigin(RyxMathPointf(3.6f, -4.8f, 3));
  c.SetUpDirection(RyxMathDirectionf(0, 0, 1));

  Ryx3DRep* box = Keep(Ryx3DRep::CreateRep());
  box->SetMesh(Box(1.2f, 0.8f, 0.6f));
  Paint(box, 0.95, 0.5, 0.1);
  Ryx3DBagRep* turned = PlmBag(2, {box});
  Ryx4x4Matrix m;  // 30 degrees about z, then up by 0.2
  m(0, 0) = m(1, 1) = std::cos(0.5236);
  m(0, 1) = std::sin(0.5236);
  m(1, 0) = -m(0, 1);
  m(3, 2) = 0.2;
  turned->SetMatrix(m);
  Ryx3DRep* ball = Ball(-1.5f, 1.5f, 0, 1);
  Paint(ball, 0.2, 0.7, 0.3);
  Ryx3DRep* glass = Ball(0.8f, -1.2f, 0.4f, 0.9f);
  RyxGraphicMaterial* clear = Paint(glass, 0.3, 0.5, 1.0);
  clear->SetCoefficient(3, 0.5);
  clear->SetMaterialPropertiesActivation(1);
  c.AddRep(turned);
  c.AddRep(Bag({ball, glass}));

  settings.backgroundTop = {0.25f, 0.27f, 0.31f};
  settings.backgroundBottom = {0.09f, 0.10f, 0.12f};
  const Image image = Draw(160, 120);
  ryxtest::ExpectLikeReference(
      image, std::string(RYX_RENDER_TEST_DATA) + "/reference-" + GetParam().name + ".png",
      ProcessTempPath("reference-") + GetParam().name + "-actual.png", kTolerance,
      kOutlierShare);
}

INSTANTIATE_TEST_SUITE_P(Scenes, Reference,
                         ::testing::Values(ReferenceCase{"angle", 1},
                                           ReferenceCase{"zoom", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

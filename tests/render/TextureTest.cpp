// Textured models of Debian's package of test models (assimp-testmodels; skipped
// without it) drawn whole, as a tour finds them, and compared with their reference
// pictures (data/texture-*.png) within a tolerance: an image embedded in a .glb, a
// PNG beside a glTF file, a TGA beside a COLLADA file. Without the textures the box
// and the truck would be one grey, the duck white.
//
// After a deliberate change of the picture, write new references with
//   RYX_UPDATE_REFERENCES=1 build/default/tests/render/render_tests --gtest_filter='Textured*'
// and look at them before committing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "render/GlContext.h"
#include "render/ImageFiles.h"
#include "import/ModelImport.h"
#include "render/Renderer.h"
#include "RyxVizViewer.h"
#include "ReferencePicture.h"
#include "TestFiles.h"
#include "import/TextureImages.h"
#include "run/Scene.h"
#include "scenario/ModelScenario.h"

namespace {

using ryxtour::render::Image;

// Channels may differ by kTolerance (texture filtering of other GL implementations),
// a few pixels along edges by more.
constexpr int kTolerance = 6;
constexpr double kOutlierShare = 0.02;

struct TexturedCase {
  const char* name;
  const char* file;  // under /usr/share/assimp/models/
  // The colours the texture brings, as a check that does not rest on the reference
  // picture: at least this many pixels whose channels differ by more than 60 (the
  // materials alone are grey or white).
  int colourfulPixels;
};
void PrintTo(const TexturedCase& c, std::ostream* os) {
  *os << c.name;
}
const TexturedCase kTexturedCases[] = {
    {"EmbeddedInGlb", "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 600},
    {"PngBesideGltf", "glTF/CesiumMilkTruck/CesiumMilkTruck.gltf", 35},
    {"TgaBesideCollada", "Collada/duck.dae", 1500},
};

class Textured : public ::testing::TestWithParam<TexturedCase> {};

TEST_P(Textured, ModelShowsItsTextures) {
  const TexturedCase& c = GetParam();
  const std::string file = std::string("/usr/share/assimp/models/") + c.file;
  if (!Exists(file)) GTEST_SKIP() << "assimp-testmodels is not installed";
  const ryxtour::ImportedModel model = ryxtour::ImportModelFile(file);
  for (const std::string& warning : model.warnings)
    EXPECT_EQ(warning.find("texture"), std::string::npos) << warning;
  const ryxtour::Scenario scenario = ryxtour::ModelPlayScenario(model, {0}, ryxtour::PlayOptions());
  ryxtour::Scene scene(scenario);
  std::string error;
  auto context = ryxtour::render::GlContext::Create(&error);
  ASSERT_NE(context, nullptr) << error;
  ryxtour::render::RenderSettings settings;
  auto renderer = ryxtour::render::Renderer::Create(settings, &error);
  ASSERT_NE(renderer, nullptr) << error;
  const int w = 128, h = 96;
  const auto frame = ryxtour::render::CaptureFrame(*scene.Viewer(), w, h, settings);
  ASSERT_TRUE(renderer->Draw(frame, w, h, &error)) << error;
  const Image image = renderer->Read();

  int colourful = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto p = image.Rgb(x, y);
      colourful += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 60;
    }
  EXPECT_GE(colourful, c.colourfulPixels);

  ryxtest::ExpectLikeReference(image,
                               std::string(RYX_RENDER_TEST_DATA) + "/texture-" + c.name + ".png",
                               ProcessTempPath("texture-") + c.name + "-actual.png", kTolerance,
                               kOutlierShare);
}

INSTANTIATE_TEST_SUITE_P(Models, Textured, ::testing::ValuesIn(kTexturedCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BesideCase {
  const char* name;
  const char* uri;
  const char* says;  // in the error
};
void PrintTo(const BesideCase& c, std::ostream* os) {
  *os << c.name;
}
// A model names the images it wants read; only those in its folder or below are.
const BesideCase kBesideCases[] = {
    {"Parent", "../secret.png", "only an image beside the model"},
    {"ParentInTheMiddle", "textures/../../secret.png", "only an image beside the model"},
    {"EscapedParent", "%2e%2e/secret.png", "only an image beside the model"},
    {"Absolute", "/etc/passwd", "only an image beside the model"},
    {"Scheme", "http://example.org/a.png", "only an image beside the model"},
    {"DataUri", "data:image/png;base64,AAAA", "only an image beside the model"},
    {"BadEscape", "a%zz.png", "only an image beside the model"},
    {"Missing", "textures/none.png", "no such file"},
    {"NotAnImage", "not-an-image.png", "not an image"},
};

class ImageBeside : public ::testing::TestWithParam<BesideCase> {};

TEST_P(ImageBeside, IsReadOnlyFromTheModelsFolder) {
  const std::string folder = ProcessTempPath("beside-");
  std::ofstream(folder + "not-an-image.png") << "plain text";
  std::string error;
  EXPECT_EQ(ryxtour::ReadImageBeside(folder, GetParam().uri, &error), nullptr);
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Names, ImageBeside, ::testing::ValuesIn(kBesideCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

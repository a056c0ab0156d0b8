// The glTF asset of a played tour: the scene's node tree, meshes and materials, the
// camera animation sampled at every frame, and the tour's structure in extras; and the
// written file read back by assimp, its camera where the trace puts it.
#include <gtest/gtest.h>

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ModelCommands.h"
#include "ProcessTemp.h"
#include "RyxMesh.h"
#include "output/GltfAxes.h"
#include "output/GltfTour.h"
#include "output/TourSampler.h"
#include "run/TourRunner.h"
#include "scenario/ScenarioReader.h"
#include "trace/TraceWriter.h"

namespace ryxtour {
namespace {

using Json = nlohmann::json;

// A bag placed at (10, 0, 0) holding a red sphere, and a plain sphere at the top; the
// orbit tour visits both.
const char* kTwoParts = R"({
  "viewer": { "size": [800, 600],
              "camera": { "origin": [0, -40, 10], "target": [0, 0, 0], "up": [0, 0, 1] } },
  "scene": [
    { "name": "asm", "kind": "bag", "matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1],
      "children": [
        { "name": "bolt", "kind": "rep", "model": ["RyxIPLMProducts"],
          "material": { "color": [1, 0, 0] },
          "sphere": { "center": [0, 0, 1], "radius": 2 } } ] },
    { "name": "nut", "kind": "rep", "model": ["RyxIPLMProducts"],
      "sphere": { "center": [-5, 0, 0], "radius": 1 } }
  ],
  "tour": { "paths": [["asm", "bolt"], ["nut"]], "highlight": HIGHLIGHT }
})";

// Keeps the trace's lines in the order they were written, so a test can parse them once the run is
// over.
struct Collected : TraceSink {
  std::vector<std::string> lines;
  void Write(const std::string& line) override { lines.push_back(line); }
};

// Plays `scenario` in virtual time: the sampler fed, the trace (with frames) kept.
void Play(const Scenario& scenario, TourSampler& sampler, Collected* trace = nullptr) {
  // ASSERT_EQ needs a function that returns void, so the results come back through `sampler` and
  // `trace`. A failed run returns from Play only: the calling test goes on with whatever the
  // sampler holds by then.
  RunOptions options;
  // The read-back test looks for lines of type "frame" in the trace, so the run has to write them.
  options.frames = true;
  // RunScenario takes its sink by reference; this one catches the lines when the caller wants
  // none.
  Collected unused;
  std::string error;
  ASSERT_EQ(RunScenario(scenario, options, trace != nullptr ? *trace : unused,
                        std::vector<RunObserver*>{&sampler}, &error),
            0)
      << error;
}

// HIGHLIGHT stands in the text as a bare word, which is no JSON, so it must be replaced before the
// text is read. The 9 is the word's length.
Scenario TwoParts(bool highlight) {
  std::string text = kTwoParts;
  text.replace(text.find("HIGHLIGHT"), 9, highlight ? "true" : "false");
  return ReadScenarioText(text, "two-parts.json");
}

// The floats of accessor `index` of `asset`.
std::vector<float> Floats(const gltf::TourAsset& asset, int index) {
  // Goes from the accessor to its buffer view to the bytes. Only the view's byteOffset is added
  // and no stride is looked at, so this holds for accessors that begin where their view begins and
  // are tightly packed.
  const Json& a = asset.document["accessors"][index];
  const Json& v = asset.document["bufferViews"][a["bufferView"].get<int>()];
  // Components per element; a type not named here counts as 4, which is right for VEC4 but not for
  // matrices.
  const int per = a["type"] == "SCALAR" ? 1 : a["type"] == "VEC2" ? 2 : a["type"] == "VEC3" ? 3 : 4;
  std::vector<float> out(a["count"].get<std::size_t>() * per);
  // Copied rather than cast, since the buffer is a run of bytes with no promise of float
  // alignment. A VEC3 accessor of 628 elements gives 1884 floats, 7536 bytes.
  std::memcpy(out.data(), asset.data.data() + v["byteOffset"].get<std::size_t>(), out.size() * 4);
  return out;
}

// Nodes are numbered parent before child: 0 the root, 1 asm, 2 bolt, 3 nut, 4 the camera. The
// later tests use these numbers too.
TEST(TourAssetTest, TheSceneKeepsItsTreeUnderTheTurnToYUp) {
  const Scenario scenario = TwoParts(false);
  TourSampler sampler;
  Play(scenario, sampler);
  const gltf::TourAsset asset = gltf::BuildTourAsset(scenario, sampler, {"two-parts", 0});
  const Json& d = asset.document;
  EXPECT_EQ(d["asset"]["version"], "2.0");
  // The camera is a scene root of its own, outside the turned node 0, so its keys must already be
  // in Y up.
  EXPECT_EQ(d["scenes"][0]["nodes"], Json::array({0, 4}));
  const Json& nodes = d["nodes"];
  ASSERT_EQ(nodes.size(), 5u);  // the root, asm, bolt, nut, and the camera
  EXPECT_EQ(nodes[0]["matrix"], Json(gltf::kZUpToYUp));
  // Only asm and nut hang under the root; bolt (2) is reached through asm.
  EXPECT_EQ(nodes[0]["children"], Json::array({1, 3}));
  EXPECT_EQ(nodes[1]["name"], "asm");
  // The scenario's sixteen numbers come through in the same order, the shift in elements 12 to 14.
  // The bag's own matrix stays in Z up, because the root turns everything below it.
  EXPECT_EQ(nodes[1]["matrix"], Json::array({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}));
  EXPECT_EQ(nodes[1]["children"], Json::array({2}));
  // A rep without a mesh is its sphere: the unit sphere placed and scaled.
  EXPECT_EQ(nodes[2]["name"], "bolt");
  EXPECT_EQ(nodes[2]["translation"], Json::array({0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(nodes[2]["scale"], Json::array({2.0f, 2.0f, 2.0f}));
  // The same sphere in another look: a mesh of its own, the geometry shared.
  EXPECT_NE(nodes[2]["mesh"], nodes[3]["mesh"]);
  // Equal attributes are equal accessor indexes, so both meshes read the same vertices.
  EXPECT_EQ(d["meshes"][0]["primitives"][0]["attributes"],
            d["meshes"][1]["primitives"][0]["attributes"]);
  // Followed by index from node to mesh to primitive to material, so the check does not depend on
  // the order in which materials are written.
  const Json& boltMaterial =
      d["materials"]
       [d["meshes"][nodes[2]["mesh"].get<int>()]["primitives"][0]["material"].get<int>()];
  // The scenario gives three colour components; the fourth, alpha, is filled in as 1. The look
  // kept in extras has just the three.
  EXPECT_EQ(boltMaterial["pbrMetallicRoughness"]["baseColorFactor"],
            Json::array({1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(boltMaterial["extras"]["ryxLook"]["diffuse"], Json::array({1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(nodes[3]["name"], "nut");
  EXPECT_EQ(nodes[4]["name"], "tour camera");
  EXPECT_EQ(nodes[4]["camera"], 0);
  const Json& camera = d["cameras"][0];
  EXPECT_EQ(camera["type"], "perspective");
  // 30 degrees in radians, for a scenario that names no angle.
  EXPECT_FLOAT_EQ(camera["perspective"]["yfov"].get<float>(), 0.5235988f);
  // The aspect ratio comes from the viewer's size in the scenario, 800 by 600.
  EXPECT_DOUBLE_EQ(camera["perspective"]["aspectRatio"].get<double>(), 800.0 / 600.0);
}

// A rate of 0 in the options asks for a key at every sampled frame. The tour lasts 627 ticks of 34
// ms, 21.318 s, which makes 628 keys with the one at 0.
TEST(TourAssetTest, TheAnimationHasAKeyPerFrameTimeTheClosingMoveIncluded) {
  const Scenario scenario = TwoParts(false);
  TourSampler sampler;
  Play(scenario, sampler);
  const gltf::TourAsset asset = gltf::BuildTourAsset(scenario, sampler, {"two-parts", 0});
  const Json& animation = asset.document["animations"][0];
  EXPECT_EQ(animation["name"], "tour");
  ASSERT_EQ(animation["channels"].size(), 2u);
  // Both channels drive node 4, the camera; nothing else in the scene moves.
  EXPECT_EQ(animation["channels"][0]["target"], (Json{{"node", 4}, {"path", "translation"}}));
  EXPECT_EQ(animation["channels"][1]["target"], (Json{{"node", 4}, {"path", "rotation"}}));
  for (const Json& s : animation["samplers"])
    EXPECT_EQ(s["interpolation"], "LINEAR");
  const std::vector<float> times = Floats(asset, animation["samplers"][0]["input"].get<int>());
  ASSERT_EQ(times.size(), sampler.Cameras().size());
  EXPECT_EQ(times.front(), 0.0f);
  for (std::size_t i = 1; i < times.size(); ++i) {
    // glTF wants key times strictly increasing, so two frames at one time must not become two
    // keys. The assertion stops at the first pair that breaks this.
    ASSERT_LT(times[i - 1], times[i]) << i;
    // Every tick of the tour: 34 ms apart.
    EXPECT_NEAR(times[i] - times[i - 1], 0.034, 1e-5) << i;
  }
  // Two elements of 9.1 s and the 3-second move back, each step ending on a tick.
  EXPECT_NEAR(times.back(), 21.318, 1e-5);
  // The closing move brings the camera back where it started.
  const std::vector<float> t = Floats(asset, animation["samplers"][0]["output"].get<int>());
  // Three floats per key, so this is the x of the last one: 1884 floats give index 1881.
  const std::size_t last = t.size() - 3;
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(t[last + k], t[k], 1e-3) << k;
  EXPECT_EQ(t[0], 0.0f);
  // The turn takes (x, y, z) to (x, z, −y), so y comes from the scenario's z and z from its
  // negated y.
  EXPECT_EQ(t[1], 10.0f);  // the eye (0, −40, 10) with Y up
  EXPECT_EQ(t[2], 40.0f);
}

TEST(TourAssetTest, ExtrasTellTheElementsAndTheSteps) {
  const Scenario scenario = TwoParts(false);
  TourSampler sampler;
  Play(scenario, sampler);
  // The asset is a temporary that ends with this statement, so the part wanted is copied out; a
  // reference into it would dangle.
  const Json x = gltf::BuildTourAsset(scenario, sampler, {"two-parts", 0})
                     .document["animations"][0]["extras"]["ryxTour"];
  EXPECT_EQ(x["title"], "two-parts");
  EXPECT_EQ(x["tour"], "orbit");
  EXPECT_EQ(x["cameraNode"], 4);
  // The seconds between the frames the run drew: the controller's tick.
  EXPECT_EQ(x["tick"], 0.034);
  // Centres are in the world and in Y up. The bolt's (0, 0, 1) is shifted by its bag to (10, 0, 1)
  // and then turned to (10, 1, 0); the nut lies on the x axis, which the turn leaves alone. "node"
  // is the index in the node list.
  EXPECT_EQ(x["elements"], Json::parse(R"([
    {"index": 0, "name": "bolt", "path": "asm / bolt", "node": 2,
     "sphere": {"center": [10.0, 1.0, 0.0], "radius": 2.0}},
    {"index": 1, "name": "nut", "path": "nut", "node": 3,
     "sphere": {"center": [-5.0, 0.0, 0.0], "radius": 1.0}}])"));
  const Json& steps = x["steps"];
  // A move, an orbit and a hold for each of the two elements, then one return.
  ASSERT_EQ(steps.size(), 7u);
  const char* kinds[] = {"move", "orbit", "hold", "move", "orbit", "hold", "return"};
  // A step ends on the first tick at or after its length: the 3-second move needs 88.2 ticks, so
  // it takes 89, and 89 × 34 ms is 3.026 s. The second element starts at 9.146 s, tick 269.
  const double starts[] = {0, 3.026, 9.044, 9.146, 12.172, 18.19, 18.292};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(steps[i]["kind"], kinds[i]) << i;
    EXPECT_NEAR(steps[i]["start"].get<double>(), starts[i], 1e-9) << i;
    // Steps 0 to 2 belong to element 0 and steps 3 to 5 to element 1; the return belongs to none
    // and says null.
    EXPECT_EQ(steps[i]["element"], i < 6 ? Json(i / 3) : Json(nullptr)) << i;
    EXPECT_FALSE(steps[i].contains("viewName"));
  }
  // Without a highlight the key is left out altogether, not written empty.
  EXPECT_FALSE(x.contains("ghosting"));
}

TEST(TourAssetTest, AHighlightedTourSaysWhatIsGhostedAndWhatIsInFocusWhen) {
  const Scenario scenario = TwoParts(true);
  TourSampler sampler;
  Play(scenario, sampler);
  const Json x = gltf::BuildTourAsset(scenario, sampler, {"two-parts", 0})
                     .document["animations"][0]["extras"]["ryxTour"];
  ASSERT_TRUE(x.contains("ghosting"));
  const Json& g = x["ghosting"];
  EXPECT_EQ(g["nodes"], Json::array({1}));  // the top-level bag; "nut" is no bag
  EXPECT_NEAR(g["look"]["opacity"].get<double>(), 12.0 / 255, 1e-6);
  EXPECT_EQ(g["start"], 0.0);
  // The ghosting lasts until the last frame, so it covers the move back as well.
  EXPECT_NEAR(g["end"].get<double>(), 21.318, 1e-9);
  // One entry per element, from the start of its move: 0 s for the bolt, 9.146 s for the nut. The
  // return adds none, so the nut's entry is the last.
  ASSERT_EQ(g["focus"].size(), 2u);
  EXPECT_EQ(g["focus"][0], (Json{{"start", 0.0}, {"node", 2}}));
  EXPECT_NEAR(g["focus"][1]["start"].get<double>(), 9.146, 1e-9);
  EXPECT_EQ(g["focus"][1]["node"], 3);
}

TEST(TourAssetTest, KeysAtAChosenRateAreFramesAndKeepTheLast) {
  const Scenario scenario = TwoParts(false);
  TourSampler sampler;
  Play(scenario, sampler);
  // The 2 asks for two keys a second, where the other tests pass 0 for every frame.
  const gltf::TourAsset asset = gltf::BuildTourAsset(scenario, sampler, {"two-parts", 2});
  const Json& animation = asset.document["animations"][0];
  const std::vector<float> times = Floats(asset, animation["samplers"][0]["input"].get<int>());
  // One key at or after each half second (0 to 21), and the last frame.
  ASSERT_EQ(times.size(), 44u);
  EXPECT_EQ(times[0], 0.0f);
  // Tick 14 falls at 0.476 s, too early; tick 15 at 0.510 s is taken as it is, with no camera made
  // up for 0.5 s.
  EXPECT_NEAR(times[1], 0.510, 1e-6);  // the first tick at or after 0.5 s
  EXPECT_NEAR(times.back(), 21.318, 1e-5);
}

TEST(TourAssetTest, AParallelCameraIsOrthographicItsZoomGivenPerKey) {
  std::string text = kTwoParts;
  text.replace(text.find("HIGHLIGHT"), 9, "false");
  // This must match the text of kTwoParts to the letter, closing brace included: if it did not,
  // find would return npos and replace would throw.
  const std::string camera = R"("up": [0, 0, 1] })";
  text.replace(text.find(camera), camera.size(),
               R"("up": [0, 0, 1], "projection": "parallel", "zoom": 12 })");
  const Scenario scenario = ReadScenarioText(text, "parallel.json");
  TourSampler sampler;
  Play(scenario, sampler);
  const Json d = gltf::BuildTourAsset(scenario, sampler, {"parallel", 0}).document;
  const Json& c = d["cameras"][0];
  EXPECT_EQ(c["type"], "orthographic");
  // The zoom is the full height of the view and ymag is half of it: 12 gives 6. Times the aspect
  // ratio, xmag is 8.
  EXPECT_DOUBLE_EQ(c["orthographic"]["ymag"].get<double>(), 6);
  EXPECT_DOUBLE_EQ(c["orthographic"]["xmag"].get<double>(), 6 * 800.0 / 600.0);
  EXPECT_GT(c["orthographic"]["zfar"].get<double>(), c["orthographic"]["znear"].get<double>());
  // The tour reframes each element: the zoom changes, so it goes along per key.
  const Json& x = d["animations"][0]["extras"]["ryxTour"]["camera"];
  EXPECT_EQ(x["projection"], "parallel");
  ASSERT_TRUE(x.contains("field"));
  ASSERT_EQ(x["field"].size(), sampler.Cameras().size());
  EXPECT_DOUBLE_EQ(x["field"][0].get<double>(), 12);
  // A quarter of the way through the keys the opening move is over if the steps last as in the
  // perspective tour (key 157, about 5.3 s, in the bolt's orbit), so the zoom is no longer the
  // starting one.
  EXPECT_NE(x["field"][sampler.Cameras().size() / 4], x["field"][0]);
}

TEST(TourAssetTest, ATexturedMeshTakesItsTextureAlongAsAPng) {
  Scenario scenario = ReadScenarioText(R"({
    "scene": [ { "name": "quad", "kind": "rep", "model": ["RyxIPLMProducts"],
                 "material": { "color": [1, 1, 1] } } ],
    "tour": { "paths": [["quad"]] } })",
                                       "quad.json");
  // The scenario text gives the quad neither sphere nor mesh; its mesh is built here and attached
  // before the run.
  RyxMeshSurface surface;
  surface.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
  auto texture = std::make_shared<RyxTexture>();
  texture->width = 2;
  texture->height = 1;
  // Four bytes a texel, so 2 × 1 × 4 = 8: a red texel, then a blue one.
  texture->rgba = {255, 0, 0, 255, 0, 0, 255, 255};
  surface.baseColor = texture;
  scenario.meshes.push_back(
      RyxMesh::Make({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {}, {0, 1, 2, 0, 2, 3}, surface));
  // A rep names its mesh by its index in scenario.meshes, known only after the push_back.
  scenario.reps[0].mesh = static_cast<int>(scenario.meshes.size()) - 1;
  ASSERT_NE(scenario.Mesh(0), nullptr);
  TourSampler sampler;
  Play(scenario, sampler);
  const gltf::TourAsset asset = gltf::BuildTourAsset(scenario, sampler, {"quad", 0});
  const Json& d = asset.document;
  ASSERT_TRUE(d.contains("textures"));
  EXPECT_EQ(d["textures"], Json::parse(R"([{"sampler": 0, "source": 0}])"));
  EXPECT_EQ(d["images"][0]["mimeType"], "image/png");
  const Json& primitive = d["meshes"][0]["primitives"][0];
  ASSERT_TRUE(primitive["attributes"].contains("TEXCOORD_0"));
  // Compared exactly: the coordinates are neither reordered nor flipped on the way out.
  EXPECT_EQ(Floats(asset, primitive["attributes"]["TEXCOORD_0"].get<int>()), surface.texCoords);
  EXPECT_EQ(d["materials"][primitive["material"].get<int>()]["pbrMetallicRoughness"]
             ["baseColorTexture"]["index"],
            0);
  // The image: a PNG of the texture's size.
  const Json& view = d["bufferViews"][d["images"][0]["bufferView"].get<int>()];
  const std::uint8_t* png = asset.data.data() + view["byteOffset"].get<std::size_t>();
  // Guards the reads below, which go up to byte 23: 8 bytes of signature, 8 of the first chunk's
  // length and type, 4 of width and 4 of height.
  ASSERT_GE(view["byteLength"].get<std::size_t>(), 24u);
  // A PNG begins with a byte that is no ASCII character, so the letters are read from the second
  // byte on.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(png) + 1, 3), "PNG");
  // PNG stores its numbers with the highest byte first.
  EXPECT_EQ(png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19], 2);  // width
  EXPECT_EQ(png[20] << 24 | png[21] << 16 | png[22] << 8 | png[23], 1);  // height
}

TEST(TourAssetTest, TheFilesHoldTheDocumentAndItsBuffer) {
  const Scenario scenario = TwoParts(false);
  TourSampler sampler;
  Play(scenario, sampler);
  const gltf::TourAsset asset = gltf::BuildTourAsset(scenario, sampler, {"two-parts", 0});
  const std::vector<std::uint8_t> glb = gltf::GlbBytes(asset);
  // The least a file with both chunks can have: a 12-byte header and two chunk headers of 8 bytes
  // each.
  ASSERT_GE(glb.size(), 28u);
  EXPECT_EQ(std::string(glb.begin(), glb.begin() + 4), "glTF");
  EXPECT_EQ(glb[4], 2);
  // The file's whole length, header included, lowest byte first.
  const std::uint32_t total = glb[8] | glb[9] << 8 | glb[10] << 16 | glb[11] << 24;
  EXPECT_EQ(total, glb.size());
  // Chunks are padded to four bytes, so the file's size is a multiple of four as well.
  EXPECT_EQ(glb.size() % 4, 0u);
  const Json text = Json::parse(gltf::GltfText(asset));
  const std::string uri = text["buffers"][0]["uri"];
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(uri.rfind("data:application/octet-stream;base64,", 0), 0u);
  // The three cases of the padding: three bytes fill four characters, two leave one "=", one
  // leaves two.
  EXPECT_EQ(gltf::Base64(reinterpret_cast<const std::uint8_t*>("ryx"), 3), "cnl4");
  EXPECT_EQ(gltf::Base64(reinterpret_cast<const std::uint8_t*>("ry"), 2), "cnk=");
  EXPECT_EQ(gltf::Base64(reinterpret_cast<const std::uint8_t*>("r"), 1), "cg==");
}

// The file read back by assimp: the camera's keys are the trace's frames, turned to Y
// up, at three times of the tour.
struct ReadBackCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  const char* file;  // a scenario (.json) or a model
  // Read only when the file is a model; a scenario brings its own tour.
  bool views;
};

const ReadBackCase kReadBackCases[] = {
    {"DemoScenario", RYX_DEMO_SCENARIO_FILE, false},
    {"EngineModelViews",
     "/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb", true},
};

class ReadBackTest : public testing::TestWithParam<ReadBackCase> {};

TEST_P(ReadBackTest, AssimpFindsTheCameraWhereTheTraceHasIt) {
  const ReadBackCase& c = GetParam();
  // The model is a file installed on the system and may be absent, which skips the case instead of
  // failing it.
  if (!std::ifstream(c.file)) GTEST_SKIP() << c.file << " is not there";
  Scenario scenario;
  const std::string file = c.file;
  // The size is checked first because compare throws when its start lies beyond the end of the
  // string.
  if (file.size() > 5 && file.compare(file.size() - 5, 5, ".json") == 0) {
    scenario = ReadScenarioFile(file);
  } else {
    PlayRequest request;
    request.model.file = file;
    request.play.views = c.views;
    ASSERT_TRUE(LoadModelScenario(request, &scenario));
  }
  TourSampler sampler;
  Collected trace;
  Play(scenario, sampler, &trace);
  const std::string out = ProcessTempPath("read-back.glb");
  {
    const std::vector<std::uint8_t> glb =
        gltf::GlbBytes(gltf::BuildTourAsset(scenario, sampler, {"read-back", 0}));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // assimp opens the file.
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
  }
  // The trace's frames: the last camera of each time, as the animation keeps it.
  std::map<long, std::array<double, 3>> origins;
  for (const std::string& line : trace.lines) {
    const Json j = Json::parse(line);
    if (j["type"] != "frame") continue;
    const Json& o = j["camera"]["origin"];
    // Keyed by whole milliseconds so that key times can be looked up exactly; a later frame at the
    // same time replaces the earlier one.
    origins[j["ms"].get<long>()] = {o[0].get<double>(), o[1].get<double>(), o[2].get<double>()};
  }

  Assimp::Importer importer;
  // The importer owns the scene it returns, so it has to outlive every use of `read`.
  const aiScene* read = importer.ReadFile(out, 0);
  // Removed before the first assertion, so that a failure leaves no file behind.
  std::remove(out.c_str());
  ASSERT_NE(read, nullptr) << importer.GetErrorString();
  ASSERT_EQ(read->mNumCameras, 1u);
  ASSERT_GE(read->mNumAnimations, 1u);
  const aiAnimation* animation = read->mAnimations[0];
  EXPECT_STREQ(animation->mName.C_Str(), "tour");
  const aiNodeAnim* channel = nullptr;
  for (unsigned i = 0; i < animation->mNumChannels; ++i)
    if (std::string(animation->mChannels[i]->mNodeName.C_Str()) == "tour camera")
      channel = animation->mChannels[i];
  ASSERT_NE(channel, nullptr);
  ASSERT_EQ(channel->mNumPositionKeys, origins.size());
  // assimp gives 0 when the rate is not known; the times are then taken as milliseconds.
  const double ticks = animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 1000;
  for (const double fraction : {0.2, 0.5, 0.8}) {
    // Cut down to a whole key: with 628 keys, 0.2 × 627 is 125.4, so key 125.
    const unsigned k = static_cast<unsigned>(fraction * (channel->mNumPositionKeys - 1));
    const aiVectorKey& key = channel->mPositionKeys[k];
    // Rounded, not cut off, since a time that went through floats may come back just below its
    // millisecond.
    const long ms = std::lround(key.mTime / ticks * 1000);
    // Must come before origins[ms], which would add an origin of zeros for a time that is not
    // there.
    ASSERT_EQ(origins.count(ms), 1u) << "no frame at " << ms << " ms";
    const gltf::Vec3 expected = gltf::ToYUp(origins[ms]);
    // The tolerance grows with the largest coordinate, as a float's error does, and never falls
    // below 1e-6: at 500 units it is 0.0005.
    const double scale =
        std::max({1.0, std::fabs(expected[0]), std::fabs(expected[1]), std::fabs(expected[2])});
    EXPECT_NEAR(key.mValue.x, expected[0], 1e-6 * scale) << ms;
    EXPECT_NEAR(key.mValue.y, expected[1], 1e-6 * scale) << ms;
    EXPECT_NEAR(key.mValue.z, expected[2], 1e-6 * scale) << ms;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ReadBackTest, testing::ValuesIn(kReadBackCases),
                         [](const testing::TestParamInfo<ReadBackCase>& i) {
                           return i.param.name;
                         });

}  // namespace
}  // namespace ryxtour

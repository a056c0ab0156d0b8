// glTF files too deep for assimp's recursive reader are refused before it reads them,
// naming the place; everything inside the bounds is left to the reader. An accessor
// that claims more than its buffer view holds puts the file's per-vertex arrays in
// doubt: only the positions are read, the normals recomputed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "GlbWriter.h"
#include "import/ModelImport.h"
#include "import/GltfChecks.h"
#include "ImportSupport.h"
#include "import/ImportedModel.h"
#include "ProgramRun.h"
#include "TestFiles.h"

namespace {

// A glTF 2 document whose nodes form a chain of `levels`, the last drawing mesh 0 when
// `withMesh`.
glb::Model Chain(int levels) {
  glb::Model model;
  model.meshes = {importtest::Triangle("tip")};
  for (int i = 0; i < levels; ++i)
    model.nodes.push_back(
        glb::MakeNode("n" + std::to_string(i), i + 1 < levels ? std::vector<int>{i + 1} : std::vector<int>{},
                      i + 1 < levels ? -1 : 0));
  model.roots = {0};
  return model;
}

// glTF 1: nodes keyed by id, children by id.
std::string Gltf1Chain(int levels) {
  std::string text = R"({"asset":{"version":"1.0"},"scene":"s","scenes":{"s":{"nodes":["n0"]}},"nodes":{)";
  for (int i = 0; i < levels; ++i) {
    if (i > 0) text += ",";
    text += "\"n" + std::to_string(i) + "\":{";
    if (i + 1 < levels) text += "\"children\":[\"n" + std::to_string(i + 1) + "\"]";
    text += "}";
  }
  return text + "}}";
}

std::string Refusal(const std::string& bytes, const std::string& hint) {
  try {
    ryxtour::CheckGltfMemory(bytes.data(), bytes.size(), hint);
  } catch (const ryxtour::ModelError& e) {
    return e.what();
  }
  return "";
}

const std::string kTooDeep =
    ": its node tree goes 8193 levels down from this node; the glTF reader takes at most 8192 "
    "(a deeper tree overflows its stack)";

TEST(GltfChecksTest, ATreeDeeperThanTheBoundIsRefusedAtItsTop) {
  EXPECT_EQ(Refusal(glb::Bytes(Chain(8193)), "glb"), "/nodes/0" + kTooDeep);
  EXPECT_EQ(Refusal(Gltf1Chain(8193), "gltf"), "node \"n0\"" + kTooDeep);
  EXPECT_EQ(Refusal(glb::Bytes(Chain(8192)), "glb"), "");
  EXPECT_EQ(Refusal(Gltf1Chain(8192), "gltf"), "");
}

TEST(GltfChecksTest, JsonNestedTooDeepIsRefusedAtItsByte) {
  const std::string head = R"({"asset":{"version":"2.0"},"extras":)";
  const std::string deep = head + std::string(10001, '[') + std::string(10001, ']') + "}";
  EXPECT_EQ(Refusal(deep, "gltf"),
            "byte " + std::to_string(head.size() + 9999) +
                ": its JSON nests arrays and objects more than 10000 deep; the glTF reader would "
                "overflow its stack on it");
  // Brackets inside strings nest nothing.
  const std::string quoted = head + "\"" + std::string(20000, '[') + "\"}";
  EXPECT_EQ(Refusal(quoted, "gltf"), "");
}

TEST(GltfChecksTest, CyclesAndBrokenFilesAreLeftToTheReader) {
  glb::Model cycle = Chain(3);
  cycle.nodes[2].children = {0};
  EXPECT_EQ(Refusal(glb::Bytes(cycle), "glb"), "");
  EXPECT_EQ(Refusal(R"({"nodes":[{"children":[7, -1, "x", 1.5]}]})", "gltf"), "");
  EXPECT_EQ(Refusal("{\"nodes\": [", "gltf"), "");
  EXPECT_EQ(Refusal(glb::Bytes(Chain(2)).substr(0, 30), "glb"), "");
  // Not a glTF file at all: never looked at.
  EXPECT_EQ(Refusal(Gltf1Chain(9000), "obj"), "");
}

// The program: a chain of 20,000 nodes (assimp's reader overflows near 17,000) ends in
// one line and exit 2.
TEST(GltfChecksTest, TheProgramRefusesADeepChainInOneLine) {
  const std::string path = ProcessTempPath("chain.glb");
  WriteFile(path, glb::Bytes(Chain(20000)));
  const importtest::ProgramResult result = importtest::RunRyxTour({"list", path});
  EXPECT_EQ(result.status, 2);
  ASSERT_EQ(result.ErrLines().size(), 1u) << result.err;
  EXPECT_EQ(result.err, path + ": /nodes/0: its node tree goes 20000 levels down from this "
                               "node; the glTF reader takes at most 8192 (a deeper tree "
                               "overflows its stack)\n");
  std::remove(path.c_str());
}

// --- Accessor counts ---

std::string Base64(const std::string& bytes) {
  static const char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// A glTF 1 box of 24 vertices (four per side, normals along the sides) whose NORMAL
// accessor "an" claims `normalCount` elements; the positions and normals share one
// buffer view, the normals after the positions.
nlohmann::json Gltf1Box(const nlohmann::json& normalCount) {
  std::vector<float> positions, normals;
  std::vector<std::uint16_t> indices;
  const float sides[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (const auto& n : sides) {
    // Two axes across the side, and the side's centre at n / 2 from the box's centre.
    const int a = n[0] != 0 ? 1 : 0, b = n[2] != 0 ? 1 : 2;
    const std::uint16_t first = static_cast<std::uint16_t>(positions.size() / 3);
    for (const auto& [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
      float p[3] = {n[0] * 0.5f, n[1] * 0.5f, n[2] * 0.5f};
      p[a] = u * 0.5f, p[b] = v * 0.5f;
      positions.insert(positions.end(), p, p + 3);
      normals.insert(normals.end(), n, n + 3);
    }
    // Counter-clockwise seen from outside.
    const float* c = &positions[3 * std::size_t{first}];
    float u[3], w[3];
    for (int k = 0; k < 3; ++k)
      u[k] = c[3 + k] - c[k], w[k] = c[6 + k] - c[k];
    const float facing = n[0] * (u[1] * w[2] - u[2] * w[1]) + n[1] * (u[2] * w[0] - u[0] * w[2]) +
                         n[2] * (u[0] * w[1] - u[1] * w[0]);
    for (int k : facing > 0 ? std::vector<int>{0, 1, 2, 0, 2, 3} : std::vector<int>{0, 2, 1, 0, 3, 2})
      indices.push_back(static_cast<std::uint16_t>(first + k));
  }
  const std::string p(reinterpret_cast<const char*>(positions.data()), positions.size() * 4);
  const std::string n(reinterpret_cast<const char*>(normals.data()), normals.size() * 4);
  const std::string i(reinterpret_cast<const char*>(indices.data()), indices.size() * 2);
  const std::string buffer = p + n + i;
  return {
      {"asset", {{"version", "1.0"}}},
      {"scene", "s"},
      {"scenes", {{"s", {{"nodes", {"box"}}}}}},
      {"nodes", {{"box", {{"name", "box"}, {"meshes", {"m"}}}}}},
      {"buffers",
       {{"b", {{"byteLength", buffer.size()},
               {"uri", "data:application/octet-stream;base64," + Base64(buffer)}}}}},
      {"bufferViews",
       {{"vp", {{"buffer", "b"}, {"byteOffset", 0}, {"byteLength", p.size() + n.size()}}},
        {"vi", {{"buffer", "b"}, {"byteOffset", p.size() + n.size()}, {"byteLength", i.size()}}}}},
      {"accessors",
       {{"ap", {{"bufferView", "vp"}, {"byteOffset", 0}, {"byteStride", 12},
                {"componentType", 5126}, {"count", 24}, {"type", "VEC3"}}},
        {"an", {{"bufferView", "vp"}, {"byteOffset", p.size()}, {"byteStride", 12},
                {"componentType", 5126}, {"count", normalCount}, {"type", "VEC3"}}},
        {"ai", {{"bufferView", "vi"}, {"byteOffset", 0}, {"componentType", 5123},
                {"count", 36}, {"type", "SCALAR"}}}}},
      {"meshes",
       {{"m", {{"primitives", {{{"attributes", {{"POSITION", "ap"}, {"NORMAL", "an"}}},
                                {"indices", "ai"}, {"primitive", 4}}}}}}}}};
}

struct AccessorCase {
  const char* name;
  nlohmann::json normalCount;
  const char* doubt;  // "" when the counts are all right
};
void PrintTo(const AccessorCase& c, std::ostream* os) {
  *os << c.name;
}

const AccessorCase kAccessorCases[] = {
    {"Fits", 24, ""},
    {"TwoToThe53", 9007199254740992ull, "accessor \"an\" claims a count that is no count of elements"},
    {"OneTooMany", 25,
     "accessor \"an\" claims 25 elements, up to byte 588 of its buffer view, which holds 576"},
    {"Negative", -1, "accessor \"an\" claims a count that is no count of elements"},
    {"NotWhole", 23.5, "accessor \"an\" claims a count that is no count of elements"},
};

class AccessorCountTest : public testing::TestWithParam<AccessorCase> {};

TEST_P(AccessorCountTest, ClaimsPastTheBufferViewPutTheArraysInDoubt) {
  const std::string text = Gltf1Box(GetParam().normalCount).dump();
  const ryxtour::GltfChecks checks = ryxtour::CheckGltfMemory(text.data(), text.size(), "gltf");
  EXPECT_EQ(checks.arraysInDoubt, *GetParam().doubt != '\0');
  EXPECT_EQ(checks.doubt, GetParam().doubt);
}

INSTANTIATE_TEST_SUITE_P(Counts, AccessorCountTest, testing::ValuesIn(kAccessorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The case assimp hands over one byte of normals for 24 vertices: read in this process
// (under the sanitizers, a read past the array is a fault), the normals come from the
// triangles, each along its side.
TEST(GltfChecksTest, NormalsInDoubtAreRecomputedNotRead) {
  const std::string text = Gltf1Box(9007199254740992ull).dump();
  const ryxtour::ImportedModel model =
      ryxtour::ImportModelMemory(text.data(), text.size(), "gltf", "box.gltf");
  ASSERT_EQ(model.meshes.size(), 1u);
  const RyxMesh& mesh = *model.meshes[0].mesh;
  ASSERT_EQ(mesh.Normals().size(), mesh.Positions().size());
  for (int v = 0; v < mesh.VertexCount(); ++v) {
    const float* p = &mesh.Positions()[3 * v];
    const float* n = &mesh.Normals()[3 * v];
    // A box's corner vertex lies on its side's face: the normal points out along one axis.
    float along = 0;
    for (int k = 0; k < 3; ++k)
      along += std::fabs(n[k]);
    EXPECT_FLOAT_EQ(along, 1.0f) << v;
    for (int k = 0; k < 3; ++k)
      if (n[k] != 0) {
        EXPECT_EQ(n[k] > 0, p[k] > 0) << v;
      }
  }
  bool said = false;
  for (const std::string& warning : model.warnings)
    said = said || warning.rfind("accessor \"an\" claims a count that is no count of elements: "
                                 "the file's normals are recomputed", 0) == 0;
  EXPECT_TRUE(said) << testing::PrintToString(model.warnings);
}

}  // namespace

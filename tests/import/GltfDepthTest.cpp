// glTF files too deep for assimp's recursive reader are refused before it reads them,
// naming the place; everything inside the bounds is left to the reader.
#include <gtest/gtest.h>

#include <string>

#include "GlbWriter.h"
#include "GltfDepth.h"
#include "ImportSupport.h"
#include "ImportedModel.h"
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
    ryxtour::CheckGltfMemoryDepth(bytes.data(), bytes.size(), hint);
  } catch (const ryxtour::ModelError& e) {
    return e.what();
  }
  return "";
}

const std::string kTooDeep =
    ": its node tree goes 8193 levels down from this node; the glTF reader takes at most 8192 "
    "(a deeper tree overflows its stack)";

TEST(GltfDepthTest, ATreeDeeperThanTheBoundIsRefusedAtItsTop) {
  EXPECT_EQ(Refusal(glb::Bytes(Chain(8193)), "glb"), "/nodes/0" + kTooDeep);
  EXPECT_EQ(Refusal(Gltf1Chain(8193), "gltf"), "node \"n0\"" + kTooDeep);
  EXPECT_EQ(Refusal(glb::Bytes(Chain(8192)), "glb"), "");
  EXPECT_EQ(Refusal(Gltf1Chain(8192), "gltf"), "");
}

TEST(GltfDepthTest, JsonNestedTooDeepIsRefusedAtItsByte) {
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

TEST(GltfDepthTest, CyclesAndBrokenFilesAreLeftToTheReader) {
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
TEST(GltfDepthTest, TheProgramRefusesADeepChainInOneLine) {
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

}  // namespace

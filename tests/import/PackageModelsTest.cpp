// Real models of the package of test models (Debian's assimp-testmodels), when it is
// installed: the engine assembly from CAD listed and toured end to end with highlight
// in both tours, and COLLADA, OBJ and IFC files toured, every scene given back exactly.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace {

using importtest::RunRyxTour;

constexpr const char* kEngine = "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";

// Joins the two parts as they are, so any slash between the folder and the file has to come at the
// end of kTestModels.
std::string PackageFile(const char* file) {
  return std::string(importtest::kTestModels) + file;
}

struct TourCase {
  const char* name;
  const char* file;
  std::vector<std::string> options;
  // elements counts the stops of the tour, reps the whole scene: a rep for each node and one for
  // each mesh instance. The engine's 83 nodes and 115 instances, as listed below, make 198.
  int elements, reps;
};
// gtest finds this by argument-dependent lookup and prints the case's name in its messages instead
// of the struct's raw bytes.
void PrintTo(const TourCase& c, std::ostream* os) {
  *os << c.name;
}

// The engine keeps its 198 reps whatever is toured; only the choice of elements changes, from 13
// by default to 17 with --depth 3.
const TourCase kTourCases[] = {
    {"EngineOrbitHighlighted", kEngine, {"--highlight"}, 13, 198},
    {"EngineStandardViewsHighlighted", kEngine, {"--views", "--highlight"}, 13, 198},
    {"EngineLoopingEndsAfterTwoRounds", kEngine, {"--highlight", "--loop"}, 13, 198},
    {"EngineDepthThree", kEngine, {"--depth", "3", "--highlight"}, 17, 198},
    {"Collada", "Collada/teapots.DAE", {"--highlight"}, 3, 7},
    {"Obj", "OBJ/spider.obj", {"--highlight"}, 19, 39},
    {"Ifc", "IFC/AC14-FZK-Haus.ifc", {"--highlight"}, 2, 511},
};

class PackageTour : public ::testing::TestWithParam<TourCase> {};

TEST_P(PackageTour, ToursEveryElementAndGivesTheSceneBack) {
  const TourCase& c = GetParam();
  const std::string path = PackageFile(c.file);
  // A machine without the package skips the case, which is not counted as a failure.
  if (!Exists(path)) GTEST_SKIP() << "the test models are not installed: " << path;
  std::vector<std::string> args{"play", path};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const importtest::ProgramResult result = RunRyxTour(args);
  // Stops here on a failed run, with both output streams in the message, since the searches below
  // would only repeat that failure.
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string n = std::to_string(c.elements), reps = std::to_string(c.reps);
  // The text ends in "highlighted", so each case in the table has to pass --highlight.
  EXPECT_NE(result.out.find("tour of " + n + " elements, highlighted"), std::string::npos)
      << result.out;
  // The looping case expects the same line: 13 of 13, not a sum over its rounds.
  EXPECT_NE(result.out.find("Toured " + n + " of " + n + " elements."), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Scene restored: all " + reps + " reps as before the tour."),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Host objects: as many live as before the tour."), std::string::npos)
      << result.out;
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Import, PackageTour, ::testing::ValuesIn(kTourCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PackageModelsTest, TheEngineIsListedWithItsPartsMarked) {
  const std::string path = PackageFile(kEngine);
  if (!Exists(path)) GTEST_SKIP() << "the test models are not installed: " << path;
  const importtest::ProgramResult result = RunRyxTour({"list", path});
  ASSERT_EQ(result.status, 0) << result.err;
  // Compared whole: the notice about the up axis is all that may reach the error stream.
  EXPECT_EQ(result.err, path + ": up axis +Y: glTF files are Y up by the format's definition "
                         "(--up names another: x, y, z, -x, -y or -z)\n");
  // rfind from position 0 can match only at the start, so this asks that the output begins with
  // the summary line.
  EXPECT_EQ(result.out.rfind(path + ": 83 nodes (82 holding geometry), 34 meshes drawn in 115 "
                                    "instances, 121496 triangles; the 13 elements toured are "
                                    "marked *\n",
                             0),
            0u)
      << result.out;
  // The root, the camera node (no geometry) and a part of the default tour.
  // The radius and centre columns are as wide as their widest entry.
  EXPECT_NE(result.out.find("      0     121496  452.622 (-7.15769, 5.36109, -13.9623)       "
                            "2CylinderEngine\n"),
            std::string::npos)
      << result.out;
  // The one node of the 83 without geometry has a dash for its radius and its centre.
  EXPECT_NE(result.out.find("      1          0  -       -                                   "
                            "2CylinderEngine / nodes[81]\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("*     2       1621  91.3716 (-89.822, 19.8818, -12.5896)        "
                            "2CylinderEngine / nodes[0] / rod_123-699_0_Parts_1#2\n"),
            std::string::npos)
      << result.out;
}

TEST(PackageModelsTest, ASelectionThatChoosesNothingIsBadInput) {
  const std::string path = PackageFile(kEngine);
  if (!Exists(path)) GTEST_SKIP() << "the test models are not installed: " << path;
  // "*rod*" fits the part listed above, so the refusal comes from the second pattern, and one good
  // pattern does not excuse another that chooses nothing.
  const importtest::ProgramResult result =
      RunRyxTour({"play", path, "--select", "*rod*", "--select", "crank"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, path +
                            ": --select \"crank\" names no node (`ryx-tour list MODEL` shows "
                            "the names and paths)\n");
  // The refusal comes before anything about a tour is printed.
  EXPECT_EQ(result.out, "");
}

}  // namespace

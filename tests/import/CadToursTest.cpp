// STEP, IGES and BREP files through the ryx-tour program: the gearbox written by Open
// CASCADE (tests/import/cad/MakeCadSamples.cpp) and the CAD files of Debian's packages
// (occt-misc, freecad-common, kicad-demos; skipped without them) listed and toured
// with highlight, every element toured and every rep given back; the gearbox's
// listing with its instance counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "CadSamples.h"
#include "ProgramRun.h"
#include "TestFiles.h"

namespace {

using importtest::RunRyxTour;

// Drives the ryx-tour program from outside as a child process and judges it by exit status, stdout
// and stderr. The table of cases feeds one parameterised test, which makes or finds a CAD file,
// lists it, plays its tour and compares the printed counts with the row's. The tests after it
// check the listing's text, a scenario file that points at a STEP model, and the refusal of bad or
// misplaced --deflection options. Samples and scenarios go to temporary paths, and are removed
// once the program has run and before its output is checked.
struct CadTourCase {
  const char* name;
  const char* file;  // absolute, or a sample made by make_cad_samples ("gearbox.step")
  std::vector<std::string> options;
  int elements, reps;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CadTourCase; a failing case is then printed by its name.
void PrintTo(const CadTourCase& c, std::ostream* os) {
  *os << c.name;
}

// For the gearbox, 8 elements are the children of the root: housing, input, output, four bolts and
// cover. With --depth 2 they are the shaft and gear of input and output, so 4. The reps stay at 24
// either way, which matches the listing's 13 nodes plus 11 mesh instances: the depth changes what
// is toured, not what is loaded.
const CadTourCase kCadTourCases[] = {
    {"GearboxStep", "gearbox.step", {}, 8, 24},
    {"GearboxStepStandardViews", "gearbox.step", {"--views"}, 8, 24},
    {"GearboxStepFinerMesh", "gearbox.step", {"--deflection", "0.05,10"}, 8, 24},
    {"GearboxStepDepthTwo", "gearbox.step", {"--depth", "2"}, 4, 24},
    {"GearboxStepYUp", "gearbox.step", {"--up", "y"}, 8, 24},
    // Known for STEP by its contents alone.
    {"GearboxStepUnderAnotherName", "gearbox.model", {}, 8, 24},
    {"GearboxIges", "gearbox.iges", {}, 5, 12},
    {"SOT23Step", "/usr/share/freecad/Mod/Idf/Idflibs/SOT23.stp", {}, 73, 148},
    {"SOT23Iges", "/usr/share/freecad/Mod/Idf/Idflibs/SOT23.igs", {}, 73, 147},
    {"LinkRods", "/usr/share/opencascade/data/step/linkrods.step", {}, 1, 2},
    {"Screw", "/usr/share/opencascade/data/step/screw.step", {"--views"}, 1, 2},
    {"Bearing", "/usr/share/opencascade/data/iges/bearing.iges", {}, 1, 2},
    {"BallBrep", "/usr/share/opencascade/data/occ/Ball.brep", {}, 1, 3},
    {"KicadPart", "/usr/share/kicad/demos/stickhub/3dmodels/APHB1608.step", {}, 1, 10},
};

class CadTour : public ::testing::TestWithParam<CadTourCase> {};

TEST_P(CadTour, ListsAndToursEveryElementAndGivesTheSceneBack) {
  const CadTourCase& c = GetParam();
  std::string path = c.file;
  std::string made;
  // A leading slash marks an installed file, which is only read. Any other name is a sample to
  // make here, and `made` remembers it for removal.
  if (path[0] != '/') {
    const std::string name = path;
    // The sample is written under a .step name first, because the file name is all that tells the
    // writer program STEP from IGES; only then does it get the name that says nothing.
    const bool renamed = name == "gearbox.model";
    made = importtest::MakeCadSample({"gearbox"}, renamed ? "gearbox.step" : name);
    ASSERT_FALSE(made.empty());
    path = made;
    if (renamed) {
      path = ProcessTempPath(name);
      ASSERT_EQ(std::rename(made.c_str(), path.c_str()), 0);
      // The cleanup below must delete the file under its new name.
      made = path;
    }
  } else if (!Exists(path)) {
    GTEST_SKIP() << "not installed: " << path;
  }
  std::vector<std::string> list{"list", path};
  std::vector<std::string> play{"play", path, "--highlight"};
  // --views goes to play alone; the other options, with their values, go to both commands so that
  // both read the model alike.
  for (const std::string& option : c.options)
    if (option != "--views") list.push_back(option);
  play.insert(play.end(), c.options.begin(), c.options.end());
  const importtest::ProgramResult listed = RunRyxTour(list);
  const importtest::ProgramResult result = RunRyxTour(play);
  if (!made.empty()) std::remove(made.c_str());
  // Nothing on stderr but the up axis, unless --up names it.
  bool upNamed = false;
  for (const std::string& option : c.options)
    upNamed = upNamed || option == "--up";
  // The whole of stderr is compared, so one extra warning from the import fails the case.
  const std::string up = upNamed ? ""
                                 : path +
                                       ": up axis +Z: CAD files (STEP, IGES, BREP) are Z up by "
                                       "convention (--up names another: x, y, z, -x, -y or -z)\n";
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.err, up);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.err, up);
  // The noun follows the total: "Toured 1 of 1 element." but "Toured 8 of 8 elements."
  const std::string n = std::to_string(c.elements);
  const std::string elements = c.elements == 1 ? "1 element" : n + " elements";
  EXPECT_NE(result.out.find("tour of " + elements + ", highlighted"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Toured " + n + " of " + elements + "."), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Scene restored: all " + std::to_string(c.reps) +
                            " reps as before the tour."),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Host objects: as many live as before the tour."), std::string::npos)
      << result.out;
}

// The case's name becomes the end of the test's name, so each must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Import, CadTour, ::testing::ValuesIn(kCadTourCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CadToursTest, TheListShowsTheTreeWithInstanceCountsAndTheElementsToured) {
  const std::string path = importtest::MakeCadSample({"gearbox"}, "listed.step");
  ASSERT_FALSE(path.empty());
  const importtest::ProgramResult result = RunRyxTour({"list", path});
  std::remove(path.c_str());
  ASSERT_EQ(result.status, 0) << result.err;
  // Searching backwards from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(result.out.rfind(path + ": 13 nodes (13 holding geometry), 7 meshes drawn in 11 "
                                    "instances, 1144 triangles; the 8 elements toured are "
                                    "marked *\n",
                             0),
            0u)
      << result.out;
  // The triangles add up over instances: 12 for the housing, 2 × 280 for input and output, 4 × 140
  // for the bolts and 12 for the cover make 1144. The × counts follow the shared product, so
  // bolt#2 shows ×4 although its colour differs.
  for (const char* line : {
           "      0       1144  86.401  (43.2514, 30, 42.4664) gearbox\n",
           "*     1         12  69.9768 (50, 30, 28.3327)      gearbox / housing\n",
           "*     1        280  40.3113 (70, 30, 80)           gearbox / output  \u00d72\n",
           "      2        140  15.8114 (70, 30, 75)           gearbox / output / gear  \u00d72\n",
           "*     1        140  6.7082  (95, 5, 46)            gearbox / bolt#2  \u00d74\n",
           "*     1         12  58.3181 (50, 30, 43)           gearbox / cover\n",
       })
    EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
}

TEST(CadToursTest, AScenarioToursTheModelOfAStepFile) {
  const std::string model = importtest::MakeCadSample({"gearbox"}, "scenario-gearbox.step");
  ASSERT_FALSE(model.empty());
  const std::string scenario = ProcessTempPath("cad-scenario.json");
  // Relative to the scenario's folder, which is the model's.
  WriteFile(scenario, "{\"model\": {\"file\": \"" + model.substr(model.find_last_of('/') + 1) +
                          "\", \"select\": [\"bolt*\"]}, \"tour\": {\"highlight\": true}}");
  const importtest::ProgramResult checked = RunRyxTour({"check", scenario});
  const importtest::ProgramResult run = RunRyxTour({"run", scenario});
  std::remove(model.c_str());
  std::remove(scenario.c_str());
  EXPECT_EQ(checked.status, 0) << checked.err;
  // The pattern picks the four bolts, hence 4 paths, while all 24 reps of the gearbox are still
  // built.
  EXPECT_NE(checked.out.find(": ok: 24 reps (1 at the top level), an orbit tour of 4 paths"),
            std::string::npos)
      << checked.out;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"restored\":true"), std::string::npos);
}

TEST(CadToursTest, ABadDeflectionIsBadInput) {
  // No any.step is made: the single line on stderr must be about the option, not about a file that
  // cannot be opened. The values cover a distance that is zero, negative, infinite or no number,
  // and an angle that is missing, zero, above 90 or followed by stray text.
  for (const char* command : {"list", "play", "view", "export"})
    for (const char* deflection : {"0", "-1", "x", "0.1,", "0.1,0", "0.1,91", "0.1,5x", "inf"}) {
      const importtest::ProgramResult result =
          RunRyxTour({command, "any.step", "--deflection", deflection});
      EXPECT_EQ(result.status, 2) << command << " " << deflection;
      ASSERT_EQ(result.ErrLines().size(), 1u) << result.err;
      EXPECT_EQ(result.err.rfind(std::string("ryx-tour: --deflection \"") + deflection + "\": ", 0),
                0u)
          << result.err;
    }
}

// A scenario names its model and how it is read itself.
TEST(CadToursTest, ExportRefusesADeflectionForAScenario) {
  const std::string scenario = ProcessTempPath("deflected.json");
  WriteFile(scenario, "{\"scene\": {\"reps\": [{\"name\": \"a\"}]}}");
  const importtest::ProgramResult result =
      RunRyxTour({"export", scenario, "--gltf", scenario + ".glb", "--deflection", "0.1"});
  std::remove(scenario.c_str());
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("--deflection are for a model file"), std::string::npos) << result.err;
  // The refusal has to come before any output is written.
  EXPECT_FALSE(Exists(scenario + ".glb"));
}

}  // namespace

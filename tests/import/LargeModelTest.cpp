// A model of a million triangles in 10,000 parts (100 sub-assemblies of 100 parts)
// imports and tours in virtual time, with highlight, and gives everything back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "GlbWriter.h"
#include "import/ModelImport.h"
#include "import/ModelSelection.h"
#include "TestFiles.h"
#include "output/DemoPrinter.h"
#include "run/TourRunner.h"
#include "scenario/ModelScenario.h"
#include "trace/TraceWriter.h"

namespace {

// Builds a generated assembly in memory, writes it to a temporary file, imports it and checks the
// counts. It then turns the model into a highlighted scenario and runs that to the end with trace
// lines discarded and the summary sent to a temporary stream.
class NoTrace : public ryxtour::TraceSink {
 public:
  void Write(const std::string&) override {}
};

TEST(LargeModelTest, AMillionTrianglesInTenThousandPartsImportAndTour) {
  const std::string path = ProcessTempPath("large.glb");
  WriteFile(path, glb::Bytes(glb::Assembly(100, 100, 100)));
  // Declared outside the block so that it outlives the model: the import is destroyed before the
  // tour runs, so the scenario cannot lean on it.
  ryxtour::Scenario scenario;
  {
    const ryxtour::ImportedModel model = ryxtour::ImportModelFile(path);
    std::remove(path.c_str());
    // One root, 100 groups and 100 * 100 parts: 1 + 100 + 10000.
    EXPECT_EQ(model.nodes.size(), 10101u);
    EXPECT_EQ(model.meshes.size(), 10000u);
    EXPECT_EQ(model.triangles, 1000000);
    EXPECT_TRUE(model.warnings.empty());
    const std::vector<int> elements = ryxtour::DefaultElements(model);  // the groups
    ASSERT_EQ(elements.size(), 100u);
    EXPECT_EQ(model.PathOf(elements[99]), "assembly / group-99");
    ryxtour::PlayOptions options;
    options.highlight = true;
    scenario = ryxtour::ModelPlayScenario(model, elements, options);
  }
  // Equals the 10101 nodes plus the 10000 meshes.
  EXPECT_EQ(scenario.reps.size(), 20101u);

  std::FILE* summary = std::tmpfile();
  ASSERT_NE(summary, nullptr);
  ryxtour::DemoPrinter printer(scenario, summary, false, "large");
  NoTrace trace;
  std::string error;
  EXPECT_EQ(ryxtour::RunScenario(scenario, ryxtour::RunOptions(), trace, &printer, &error), 0)
      << error;
  std::fclose(summary);
  EXPECT_TRUE(printer.Succeeded());
}

}  // namespace

// `ryx-tour export` as a user runs it: what it writes, and the bad input it refuses in
// one line (exit 2) before the tour plays, leaving no file behind.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "ProcessTemp.h"
#include "TestFiles.h"

namespace {

// The status stays -1 when the tool could not be started or did not exit normally, so it matches
// neither the 0 nor the 2 that the tests expect.
struct Result {
  int status = -1;
  std::string output;  // stdout and stderr
};

// The shell splits the arguments, so callers put their own single quotes around paths. Stderr is
// merged into the same pipe, so a refusal is found whichever stream it was written to.
Result RunTool(const std::string& arguments) {
  Result r;
  const std::string command = std::string("'") + RYX_TOUR_PROGRAM + "' " + arguments + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  std::size_t n;
  // Reads until end of file before pclose, so the tool never stalls on a full pipe.
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    r.output.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512, and
  // WEXITSTATUS turns it back into 2.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Must stay above kBadCases, whose strings are built from it: objects in one file are initialised
// in order of definition.
const std::string kDemo = RYX_DEMO_SCENARIO_FILE;

TEST(ExportCommandTest, WritesEachFileAskedForAndNamesIt) {
  const std::string glb = ProcessTempPath("export.glb"), html = ProcessTempPath("export.html");
  const Result r = RunTool("export '" + kDemo + "' --gltf '" + glb + "' --html '" + html + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Wrote: " + glb + " ("), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Wrote: " + html + " ("), std::string::npos) << r.output;
  const std::string bytes = ReadFile(glb);
  EXPECT_EQ(bytes.substr(0, 4), "glTF");
  const std::string page = ReadFile(html);
  EXPECT_NE(page.find("<title>demo</title>"), std::string::npos);
  EXPECT_EQ(page.find("@RYX_TOUR_"), std::string::npos);
  EXPECT_FALSE(Exists(glb + ".part"));
  std::remove(glb.c_str());
  std::remove(html.c_str());
}

struct BadCase {
  const char* name;
  std::string arguments;  // OUT stands for a file in the test's folder
  const char* message;    // in the one line
};

const BadCase kBadCases[] = {
    {"NoOutput", "export '" + kDemo + "'", "say what to write"},
    {"UnknownGltfExtension", "export '" + kDemo + "' --gltf OUT.obj",
     ".glb (binary glTF) or .gltf"},
    {"OutputInMissingFolder", "export '" + kDemo + "' --gltf /nonexistent-folder/x.glb",
     "cannot write /nonexistent-folder/x.glb"},
    {"ModelOptionsWithScenario", "export '" + kDemo + "' --select bolt --gltf OUT.glb",
     "are for a model file"},
    {"MissingModel", "export /nonexistent-model.glb --gltf OUT.glb", "cannot read the file"},
    {"FpsOutOfRange", "export '" + kDemo + "' --fps 1000 --gltf OUT.glb", "--fps"},
    {"OutputsTheSameFile", "export '" + kDemo + "' --gltf OUT.gltf --html OUT.gltf",
     "name the same file"},
};

class ExportBadInputTest : public testing::TestWithParam<BadCase> {};

TEST_P(ExportBadInputTest, RefusedInOneLineWithNothingWritten) {
  const BadCase& c = GetParam();
  const std::string out = ProcessTempPath(std::string("bad-") + c.name);
  std::string arguments = c.arguments;
  // Only the path is quoted, and the shell joins it to the suffix: OUT.glb becomes '/tmp/x'.glb,
  // one word.
  for (std::size_t at = arguments.find("OUT"); at != std::string::npos; at = arguments.find("OUT"))
    arguments.replace(at, 3, "'" + out + "'");
  const Result r = RunTool(arguments);
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  // The first newline is also the last character, so there is exactly one line. Empty output would
  // pass here too, since npos equals size() - 1 at size 0, but the message check above fails on
  // it.
  EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
  for (const char* suffix : {".glb", ".glb.part", ".obj"})
    EXPECT_FALSE(Exists(out + suffix)) << suffix;
}

TEST(ExportCommandTest, RefusesToWriteOverTheFileItReads) {
  const std::string model = ProcessTempPath("input.gltf");
  WriteFile(model, ReadFile(kDemo));  // any bytes: the refusal comes before the reading
  const Result r = RunTool("export '" + model + "' --gltf '" + model + "'");
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("that is the file read"), std::string::npos) << r.output;
  // The refusal must come before the output is opened, or the input would already be truncated.
  EXPECT_EQ(ReadFile(model), ReadFile(kDemo));
  std::remove(model.c_str());
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ExportBadInputTest, testing::ValuesIn(kBadCases),
                         [](const testing::TestParamInfo<BadCase>& i) { return i.param.name; });

}  // namespace

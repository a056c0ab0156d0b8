// Readers run in a child process: what the child reads comes back whole, what it
// refuses comes back as its refusal, and a child that crashes, hangs, runs out of
// memory or leaves without the model becomes one ModelError saying so. The program run
// on hostile files (rebuilt small here) ends with exit 2 and one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "GlbWriter.h"
#include "ImportSupport.h"
#include "ProgramRun.h"
#include "import/ReaderGuard.h"
#include "TestFiles.h"

namespace {

using ryxtour::ImportedModel;
using ryxtour::ModelError;
using ryxtour::ReaderLimits;

ImportedModel TwoParts() {
  glb::Model model;
  model.meshes = {importtest::Triangle("part")};
  model.nodes = {glb::MakeNode("root", {1, 2}), glb::MakeNode("a", {}, 0),
                 glb::MakeNode("b", {}, 0)};
  model.roots = {0};
  return importtest::Import(model);
}

// The message of the ModelError that ReadInChild throws for `read`, or "" for none.
template <class Read>
std::string Refusal(Read read, ReaderLimits limits = {}) {
  try {
    ryxtour::ReadInChild(read, limits);
  } catch (const ModelError& e) {
    return e.what();
  }
  return "";
}

TEST(ReaderGuardTest, TheModelComesBackFromTheChild) {
  const ImportedModel model = ryxtour::ReadInChild(TwoParts, {});
  const ImportedModel here = TwoParts();
  ASSERT_EQ(model.nodes.size(), here.nodes.size());
  for (std::size_t i = 0; i < here.nodes.size(); ++i)
    EXPECT_EQ(model.PathOf(static_cast<int>(i)), here.PathOf(static_cast<int>(i)));
  ASSERT_EQ(model.meshes.size(), 1u);
  EXPECT_EQ(model.meshes[0].mesh->Positions(), here.meshes[0].mesh->Positions());
  EXPECT_EQ(model.triangles, 2);
}

struct EndingCase {
  const char* name;
  ImportedModel (*read)();
  const char* says;
};
void PrintTo(const EndingCase& c, std::ostream* os) {
  *os << c.name;
}

const EndingCase kEndingCases[] = {
    {"Refused", [] () -> ImportedModel { throw ModelError("assimp refuses it: no"); },
     "assimp refuses it: no"},
    {"OutOfMemory", []() -> ImportedModel { throw std::bad_alloc(); },
     "the reader ran out of memory on this file"},
    {"OtherException", []() -> ImportedModel { throw std::runtime_error("odd"); },
     "the reader failed on this file: odd"},
    {"Segfault", []() -> ImportedModel { std::raise(SIGSEGV); return {}; },
     "the reader crashed on this file (signal 11, "},
    {"Abort", []() -> ImportedModel { std::abort(); },
     "the reader crashed on this file (signal 6, "},
    {"LeavesWithoutTheModel", []() -> ImportedModel { _exit(7); },
     "the reader ended without handing the model back (exit status 7)"},
};

class ReaderEndingTest : public testing::TestWithParam<EndingCase> {};

TEST_P(ReaderEndingTest, BecomesOneModelError) {
  EXPECT_EQ(Refusal(GetParam().read).rfind(GetParam().says, 0), 0u)
      << Refusal(GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Endings, ReaderEndingTest, testing::ValuesIn(kEndingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderGuardTest, AHangingReaderIsStoppedAtItsTimeBound) {
  ReaderLimits limits;
  limits.seconds = 0.05;
  try {
    ryxtour::ReadInChild(
        []() -> ImportedModel {
          for (;;) pause();
        },
        limits);
    FAIL() << "no refusal";
  } catch (const ryxtour::ReaderTimeout& e) {
    EXPECT_STREQ(e.what(), "gave up after 0.05 s: the reader did not finish within its time bound");
  }
}

// A reader that takes more memory than its bound fails its allocation in the child.
TEST(ReaderGuardTest, AReaderPastItsMemoryBoundRunsOutOfMemory) {
  if (!ryxtour::BoundsReaderMemory()) GTEST_SKIP() << "no memory bound under the sanitizers";
  ReaderLimits limits;
  limits.memoryBytes = std::uint64_t{64} << 20;
  EXPECT_EQ(Refusal(
                []() -> ImportedModel {
                  std::vector<char> big(std::size_t{256} << 20, 1);
                  return big[12345] == 1 ? ImportedModel() : TwoParts();
                },
                limits),
            "the reader ran out of memory on this file (it may take 0.0625 GiB)");
}

// --- The program on hostile files ---

struct HostileCase {
  const char* name;
  const char* file;   // made in the temporary folder
  std::string bytes;  // its contents
  std::vector<std::string> options;
  const char* signal;  // the test hook's signal for the child, or null
  const char* says;
};
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

const char kAsciiPlyHeader[] =
    "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\n"
    "property float z\nelement face 6\nproperty list uchar int vertex_index\nend_header\n";

const HostileCase kHostileCases[] = {
    // A header that never ends: the reader loops for ever.
    {"PlyWithoutEndHeader", "hang.ply", "ply\nformat ascii 1.0\n\n", {"--import-timeout", "0.2"},
     nullptr, ": gave up after 0.2 s: the reader did not finish within its time bound "
     "(--import-timeout SECONDS sets another)"},
    // Cut inside its vertex list: an internal check of the reader aborts.
    {"AsciiPlyCutInItsVertices", "cut.ply", std::string(kAsciiPlyHeader) + "0 0 0\n0 0 1\n0 1 1\n",
     {}, nullptr, ": the reader crashed on this file (signal 6, "},
    // A reader killed by a segmentation fault, as a mutated binary PLY does to it.
    {"ReaderSegfaults", "cube.ply",
     std::string(kAsciiPlyHeader) +
         "0 0 0\n0 0 1\n0 1 1\n0 1 0\n1 0 0\n1 0 1\n1 1 1\n1 1 0\n4 0 1 2 3\n4 7 6 5 4\n"
         "4 0 4 5 1\n4 1 5 6 2\n4 2 6 7 3\n4 3 7 4 0\n",
     {}, "11", ": the reader crashed on this file (signal 11, "},
};

class HostileFileTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFileTest, EndsTheProgramWithOneLine) {
  const HostileCase& c = GetParam();
  const std::string path = ProcessTempPath(c.file);
  WriteFile(path, c.bytes);
  std::vector<std::string> args{"list", path};
  args.insert(args.end(), c.options.begin(), c.options.end());
  if (c.signal != nullptr) setenv("RYX_TOUR_TEST_READER_SIGNAL", c.signal, 1);
  const importtest::ProgramResult result = importtest::RunRyxTour(args);
  unsetenv("RYX_TOUR_TEST_READER_SIGNAL");
  std::remove(path.c_str());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  ASSERT_EQ(result.ErrLines().size(), 1u) << result.err;
  EXPECT_EQ(result.err.rfind(path + c.says, 0), 0u) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFileTest, testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the hook, the same file is read whole: the hook alone made the crash.
TEST(ReaderGuardTest, TheProgramListsWhatTheChildRead) {
  const std::string path = ProcessTempPath("cube.ply");
  WriteFile(path, std::string(kAsciiPlyHeader) +
                      "0 0 0\n0 0 1\n0 1 1\n0 1 0\n1 0 0\n1 0 1\n1 1 1\n1 1 0\n4 0 1 2 3\n"
                      "4 7 6 5 4\n4 0 4 5 1\n4 1 5 6 2\n4 2 6 7 3\n4 3 7 4 0\n");
  const importtest::ProgramResult result = importtest::RunRyxTour({"list", path});
  std::remove(path.c_str());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("12 triangles"), std::string::npos) << result.out;
}

TEST(ReaderGuardTest, ATimeBoundThatIsNoneIsBadInput) {
  for (const char* seconds : {"0", "-1", "nan", "inf", "86401"}) {
    const importtest::ProgramResult result =
        importtest::RunRyxTour({"list", "any.ply", "--import-timeout", seconds});
    EXPECT_EQ(result.status, 2) << seconds;
    EXPECT_EQ(result.ErrLines().size(), 1u) << result.err;
    EXPECT_NE(result.err.find("--import-timeout"), std::string::npos) << result.err;
  }
}

}  // namespace

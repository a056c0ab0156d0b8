// Exit statuses of the commands, and a trace file that is written only by a run that
// was made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Commands.h"

namespace {

using namespace ryxtour;

std::string Path(const std::string& name) {
  return ::testing::TempDir() + "ryxtour-" + name;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

const char* const kGood =
    R"({"scene": [{"name": "p", "kind": "rep", "model": []}], "tour": {"paths": [["p"]]}, "until": 1})";

TEST(RunCommandTest, BadInputWritesOneLineAndNoTrace) {
  const std::string scenario = Path("bad.json");
  WriteFile(scenario, R"({"scene": [], "tour": {"paths": [["nobody"]]}})");
  const std::string existing = Path("existing.trace");
  WriteFile(existing, "old");
  const std::string absent = Path("absent.trace");
  std::remove(absent.c_str());

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunCommand(scenario, existing, false, false), kExitBadInput);
  EXPECT_EQ(RunCommand(scenario, absent, false, false), kExitBadInput);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, scenario + ": /tour/paths/0/0: unknown rep name \"nobody\"\n" + scenario +
                     ": /tour/paths/0/0: unknown rep name \"nobody\"\n");
  EXPECT_EQ(ReadFile(existing), "old");
  EXPECT_FALSE(Exists(absent));
}

TEST(RunCommandTest, FileThatCannotBeReadIsBadInput) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunCommand(Path("no-such-file.json"), "", false, false), kExitBadInput);
  EXPECT_EQ(CheckCommand(::testing::TempDir()), kExitBadInput);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no-such-file.json: cannot read the file"), std::string::npos) << err;
  EXPECT_NE(err.find("it is a directory"), std::string::npos) << err;
}

TEST(RunCommandTest, RunWritesTheWholeTraceToTheFile) {
  const std::string scenario = Path("good.json");
  WriteFile(scenario, kGood);
  const std::string trace = Path("good.trace");
  EXPECT_EQ(RunCommand(scenario, trace, false, false), kExitOk);
  const std::string text = ReadFile(trace);
  EXPECT_EQ(text.rfind("{\"ms\":0,\"type\":\"call\",\"op\":\"PlayTour\"", 0), 0u) << text;
  EXPECT_NE(text.find("{\"ms\":1000,\"type\":\"summary\""), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
}

TEST(CheckCommandTest, ValidScenarioPassesAndBadOneIsRefused) {
  const std::string good = Path("check-good.json");
  WriteFile(good, kGood);
  const std::string bad = Path("check-bad.json");
  WriteFile(bad, "{\"scene\": [], \"tour\": {\"paths\": []}, \"until\": -1}");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(CheckCommand(good), kExitOk);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find(": ok: 1 reps"), std::string::npos);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CheckCommand(bad), kExitBadInput);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(": /until: "), std::string::npos);
}

}  // namespace

// `ryx-tour new` prints a starter that checks clean and runs; `check` takes several
// files and standard input ("-").
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "NewCommand.h"
#include "TestFiles.h"

namespace {

using namespace ryxtour;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// The "new-" prefix marks the names of these tests: Path("good.json") asks ProcessTempPath for
// "new-good.json".
std::string Path(const std::string& name) {
  return ProcessTempPath("new-" + name);
}

// Standard input reads `text` while it lives.
class StandardInputFrom {
 public:
  // rdbuf(buffer) installs the new buffer and returns the old one, so a single initialiser both
  // redirects std::cin and remembers what to put back.
  explicit StandardInputFrom(const std::string& text)
      : text_(text), previous_(std::cin.rdbuf(text_.rdbuf())) {}
  // The old buffer goes back before text_ is destroyed; otherwise std::cin would be left pointing
  // into a dead stream.
  ~StandardInputFrom() {
    std::cin.rdbuf(previous_);
    // Reading to the end sets the end-of-file state, which must not reach the next reader of
    // std::cin.
    std::cin.clear();
  }

 private:
  // Declared before previous_, whose initialiser already needs this stream's buffer; members are
  // initialised in declaration order.
  std::istringstream text_;
  // Borrowed from std::cin, never deleted here.
  std::streambuf* previous_;
};

struct StarterCase {
  const char* tour;
  const char* account;  // what `check` says of its tour
  const char* mode;     // in the trace's tour start
};

// Mode 1 goes with the orbit account and mode 0 with the standard-views one. The closing brace in
// the mode text pins "mode" as the last field of its object.
const StarterCase kStarterCases[] = {
    {"orbit", "an orbit tour of 2 paths, 2 actions", "\"highlight\":1,\"mode\":1}"},
    {"views", "a standard-views tour of 2 paths, 2 actions", "\"highlight\":1,\"mode\":0}"},
};

class Starter : public ::testing::TestWithParam<StarterCase> {};

// The printed text goes through all three commands: `new` writes it to standard output, `check`
// reads it back from a file, and `run` plays that same file into a trace.
TEST_P(Starter, IsCommentedChecksCleanAndRunsToTheEnd) {
  const StarterCase& c = GetParam();
  CaptureStdout();
  ASSERT_EQ(NewCommand(c.tour), kExitOk);
  // Ends the first capture, which has to happen before standard output is captured again for
  // `check`.
  const std::string text = GetCapturedStdout();
  // A key named "//" is how a scenario carries a comment, so finding one shows that the starter
  // explains itself.
  EXPECT_THAT(text, HasSubstr("\"//\": \""));

  const std::string file = Path(std::string(c.tour) + ".json");
  WriteFile(file, text);
  CaptureStdout();
  CaptureStderr();
  EXPECT_EQ(CheckCommand(file), kExitOk);
  EXPECT_EQ(GetCapturedStderr(), "");  // no warning
  // The whole output is compared, so an extra line would fail as well as a wrong count.
  EXPECT_EQ(GetCapturedStdout(), file + ": ok: 4 reps (1 at the top level), " + c.account + "\n");

  const std::string trace = Path(std::string(c.tour) + ".trace");
  EXPECT_EQ(RunCommand(file, RunRequest{trace}), kExitOk);
  const std::string lines = ReadFile(trace);
  EXPECT_THAT(lines, HasSubstr(c.mode));
  EXPECT_THAT(lines, HasSubstr("\"name\":\"ReplayDone\""));
  // The starter's own Pause action has to be accepted by the controller, not merely appear in the
  // trace.
  EXPECT_THAT(lines, HasSubstr("\"op\":\"Pause\",\"result\":\"S_OK\""));
}

INSTANTIATE_TEST_SUITE_P(Tours, Starter, ::testing::ValuesIn(kStarterCases),
                         [](const auto& info) { return std::string(info.param.tour); });

TEST(NewCommandTest, UnknownTourIsBadInput) {
  CaptureStderr();
  EXPECT_EQ(NewCommand("spiral"), kExitBadInput);
  EXPECT_THAT(GetCapturedStderr(), HasSubstr("unknown tour \"spiral\""));
}

// One account line per file that reads, the messages of those that do not; the
// status is the worst.
TEST(CheckCommandTest, SeveralFilesAreEachChecked) {
  const std::string good = Path("good.json"), warned = Path("warned.json"), bad = Path("bad.json");
  // No "mode" is given, so the default of 1 applies and the account below calls it an orbit tour.
  WriteFile(good, R"({"scene": [{"name": "p", "kind": "rep", "model": []}],
                      "tour": {"paths": [["p"]]}})");
  // Mode 2 is readable but draws one warning, and it plays as the standard-views tour.
  WriteFile(warned, R"({"scene": [{"name": "p", "kind": "rep", "model": []}],
                        "tour": {"paths": [["p"]], "mode": 2}})");
  // The path names a rep that is defined nowhere, so this file fails to read.
  WriteFile(bad, R"({"scene": [], "tour": {"paths": [["nobody"]]}})");
  CaptureStdout();
  CaptureStderr();
  // The bad file stands in the middle: the account of the one after it shows that checking goes on
  // past a failure.
  EXPECT_EQ(CheckCommand(std::vector<std::string>{good, bad, warned}), kExitBadInput);
  const std::string err = GetCapturedStderr();
  // Accounts follow the order of the arguments, and the bad file leaves no line on standard
  // output.
  EXPECT_EQ(GetCapturedStdout(),
            good + ": ok: 1 reps (1 at the top level), an orbit tour of 1 path, 0 actions\n" +
                warned +
                ": ok: 1 reps (1 at the top level), a standard-views tour of 1 path, 0 actions; "
                "1 warning\n");
  EXPECT_THAT(err, HasSubstr(bad + ": /tour/paths/0/0: unknown rep name \"nobody\"\n"));
  EXPECT_THAT(err, HasSubstr(warned + ": /tour/mode: warning: mode 2 plays"));

  CaptureStdout();
  // A warning does not worsen the status: a clean file and a warned one together still give
  // kExitOk.
  EXPECT_EQ(CheckCommand(std::vector<std::string>{good, warned}), kExitOk);
  // Ends the capture and drops the text; only the status matters here.
  GetCapturedStdout();
}

TEST(CheckCommandTest, DashReadsStandardInput) {
  {
    // Each block has its own redirection, so the second read starts on fresh text with std::cin
    // restored in between.
    StandardInputFrom in(R"({"scene": [{"name": "p", "kind": "rep"}], "tour": {"paths": []}})");
    CaptureStdout();
    EXPECT_EQ(CheckCommand("-"), kExitOk);
    EXPECT_THAT(GetCapturedStdout(), HasSubstr("<stdin>: ok: 1 reps"));
  }
  {
    // A negative "until" is refused, and the message names the input "<stdin>" where a file's path
    // would stand.
    StandardInputFrom in(R"({"scene": [], "tour": {"paths": []}, "until": -1})");
    CaptureStderr();
    EXPECT_EQ(CheckCommand("-"), kExitBadInput);
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("<stdin>: /until: "));
  }
}

TEST(RunCommandTest, DashReadsTheScenarioFromStandardInput) {
  // "until" is in seconds and the trace in milliseconds, so the 1 here becomes the 1000 of the
  // summary line.
  StandardInputFrom in(
      R"({"scene": [{"name": "p", "kind": "rep", "model": []}], "tour": {"paths": [["p"]]},
          "until": 1})");
  const std::string trace = Path("stdin.trace");
  EXPECT_EQ(RunCommand("-", RunRequest{trace}), kExitOk);
  EXPECT_THAT(ReadFile(trace), HasSubstr("{\"ms\":1000,\"type\":\"summary\""));
}

}  // namespace

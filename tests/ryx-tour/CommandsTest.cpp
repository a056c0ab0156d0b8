// Exit statuses of the commands, their timing options, a trace file opened before the
// tour plays, and the progress line.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "Commands.h"
#include "TestFiles.h"
#include "output/DemoPrinter.h"

namespace {

using namespace ryxtour;

// Tests name their files through this function, and the parameterized ones also put the case's
// name in the file name, so that no case reads or removes a file of another.
std::string Path(const std::string& name) {
  return ProcessTempPath(name);
}

// An empty `trace` is passed where the command has to fail before a trace matters; without
// `timing` the request keeps the defaults of PlayTiming.
RunRequest Traced(const std::string& trace, PlayTiming timing = {}) {
  RunRequest request;
  request.trace = trace;
  request.timing = timing;
  return request;
}

// The last line of a trace: the summary's "ms", or -1 when the trace has no summary.
double SummaryMs(const std::string& trace) {
  // The search goes backwards, so `at` is the start of the last line that begins with "ms"; the
  // type is then looked for from there on. A trace that stops after a call line therefore gives
  // -1, not the time of that call.
  const std::size_t at = trace.rfind("{\"ms\":");
  if (at == std::string::npos || trace.find("\"type\":\"summary\"", at) == std::string::npos)
    return -1;
  // The 6 skips `{"ms":`, and stod stops at the comma: `{"ms":1000,"type"...` gives 1000.
  return std::stod(trace.substr(at + 6));
}

// The smallest scenario that plays: one rep without geometry and one path to it. Its "until" of 1
// second is what makes the summary's time 1000 ms below.
const char* const kGood =
    R"({"scene": [{"name": "p", "kind": "rep", "model": []}], "tour": {"paths": [["p"]]}, "until": 1})";

TEST(RunCommandTest, BadInputWritesOneLineAndNoTrace) {
  const std::string scenario = Path("bad.json");
  WriteFile(scenario, R"({"scene": [], "tour": {"paths": [["nobody"]]}})");
  const std::string existing = Path("existing.trace");
  WriteFile(existing, "old");
  const std::string absent = Path("absent.trace");
  // A trace left by an earlier run would make the check for absence fail; removing a file that
  // does not exist does no harm here.
  std::remove(absent.c_str());

  ::testing::internal::CaptureStderr();
  // The file that already holds "old" shows that the scenario is checked before the trace is
  // opened for writing, since opening it would empty it. The second run shows that no new file is
  // created either.
  EXPECT_EQ(RunCommand(scenario, Traced(existing)), kExitBadInput);
  EXPECT_EQ(RunCommand(scenario, Traced(absent)), kExitBadInput);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // /tour/paths/0/0 is the first name of the first path. The line appears twice because both runs
  // were captured together.
  EXPECT_EQ(err, scenario + ": /tour/paths/0/0: unknown rep name \"nobody\"\n" + scenario +
                     ": /tour/paths/0/0: unknown rep name \"nobody\"\n");
  EXPECT_EQ(ReadFile(existing), "old");
  EXPECT_FALSE(Exists(absent));
}

TEST(RunCommandTest, FileThatCannotBeReadIsBadInput) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunCommand(Path("no-such-file.json"), Traced("")), kExitBadInput);
  // A directory needs a case of its own: on some systems it opens like a file and fails only when
  // it is read.
  EXPECT_EQ(CheckCommand(::testing::TempDir()), kExitBadInput);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no-such-file.json: cannot read the file"), std::string::npos) << err;
  EXPECT_NE(err.find("it is a directory"), std::string::npos) << err;
}

TEST(RunCommandTest, RunWritesTheWholeTraceToTheFile) {
  const std::string scenario = Path("good.json");
  WriteFile(scenario, kGood);
  const std::string trace = Path("good.trace");
  EXPECT_EQ(RunCommand(scenario, Traced(trace)), kExitOk);
  const std::string text = ReadFile(trace);
  // Searching backwards from position 0 can match only at the start of the text, so this tests a
  // prefix.
  EXPECT_EQ(text.rfind("{\"ms\":0,", 0), 0u) << text;  // the first step's start
  EXPECT_NE(text.find("{\"ms\":0,\"type\":\"call\",\"op\":\"PlayTour\""), std::string::npos)
      << text;
  EXPECT_EQ(SummaryMs(text), 1000) << text;
  EXPECT_EQ(text.back(), '\n');
}

// A trace that cannot be written is bad input found before anything plays: one line,
// nothing on stdout.
TEST(RunCommandTest, UnwritableTraceFailsBeforeTheTourPlays) {
  const std::string scenario = Path("unwritable.json");
  WriteFile(scenario, kGood);
  // The folder does not exist, so the file cannot be created, and the message ends with the
  // system's own words for that error.
  const std::string trace = Path("no-such-folder/trace.jsonl");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunCommand(scenario, Traced(trace)), kExitBadInput);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(err, "ryx-tour: cannot write the trace to " + trace + ": No such file or directory\n");
}

// A trace that stops taking lines during the run (a full disk; a closed pipe is the
// same write error): the tour is ended through the controller, the run stops, one line
// says why, exit 1.
TEST(RunCommandTest, TraceThatCannotBeWrittenDuringTheRunEndsItWithOneLine) {
  const std::string scenario = Path("full.json");
  WriteFile(scenario, R"({"scene": [{"name": "p", "kind": "rep", "model": []}],
                          "tour": {"paths": [["p"]]}, "until": 3600})");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunCommand(scenario, Traced("/dev/full")), kExitFailure);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ryx-tour: cannot write the trace to /dev/full: No space left on device\n");
}

// NaN compares false with every number, so a test such as `speed <= 0` lets it through; infinity
// passes that test too. Both need cases of their own.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct TimingCase {
  // Used as the test's name and in the trace's file name: letters and digits only, and different
  // in each row.
  const char* name;
  PlayTiming timing;  // realtime, hasUntil, untilSeconds, speed
  const char* says;   // the start of the one line on stderr
};
// Each row has a single fault, so the expected line does not depend on which option is checked
// first: the rows for --until keep speed 1, and those for a bad speed set realtime. The speed of 2
// is valid in itself and is refused only because realtime is off.
const TimingCase kRefusedTimings[] = {
    {"ZeroSpeed", {true, false, 0, 0}, "ryx-tour: --speed 0: "},
    {"NegativeSpeed", {true, false, 0, -2}, "ryx-tour: --speed -2: "},
    {"InfiniteSpeed", {true, false, 0, kInf}, "ryx-tour: --speed inf: "},
    {"NaNSpeed", {true, false, 0, kNaN}, "ryx-tour: --speed nan: "},
    {"SpeedWithoutRealtime", {false, false, 0, 2}, "ryx-tour: --speed 2 plays on the wall clock"},
    {"NegativeUntil", {false, true, -1, 1}, "ryx-tour: --until -1: "},
    {"UntilPastAnHour", {false, true, 3600.5, 1}, "ryx-tour: --until 3600.5: "},
    {"NaNUntil", {false, true, kNaN, 1}, "ryx-tour: --until nan: "},
};

class RefusedTiming : public ::testing::TestWithParam<TimingCase> {};

// Bad input, found before the scenario is read: one line, no trace written.
TEST_P(RefusedTiming, IsBadInputAndWritesNoTrace) {
  const std::string trace = Path(std::string("timing-") + GetParam().name + ".trace");
  std::remove(trace.c_str());
  ::testing::internal::CaptureStderr();
  // No test writes this scenario. If the command read it before checking the timing, the message
  // would be about the file and the prefix below would not match.
  EXPECT_EQ(RunCommand(Path("never-read.json"), Traced(trace, GetParam().timing)), kExitBadInput);
  EXPECT_EQ(DemoCommand(GetParam().timing), kExitBadInput);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The first line with its newline. Without a newline, npos + 1 wraps to 0 and `line` is empty,
  // so the prefix check fails.
  const std::string line = err.substr(0, err.find('\n') + 1);
  EXPECT_EQ(line.rfind(GetParam().says, 0), 0u) << err;
  EXPECT_EQ(err, line + line) << "one line per command";
  EXPECT_FALSE(Exists(trace));
}

INSTANTIATE_TEST_SUITE_P(Options, RefusedTiming, ::testing::ValuesIn(kRefusedTimings),
                         [](const auto& info) { return std::string(info.param.name); });

struct UntilCase {
  const char* name;
  // Begins with a comma because it is put right after the "tour" member; "" leaves the member out.
  const char* fileUntil;  // the scenario's "until" member, or ""
  double until;           // --until; < 0: not given
  double summaryMs;
};
const UntilCase kUntilCases[] = {
    {"ScenarioUntilWithoutTheOption", R"(, "until": 2)", -1, 2000},
    {"OptionOverridesTheScenario", R"(, "until": 2)", 0.5, 500},
    {"OptionLongerThanTheScenario", R"(, "until": 2)", 3.25, 3250},
    {"OptionWithoutScenarioUntil", "", 1.5, 1500},
    {"ZeroEndsAtTheStart", R"(, "until": 2)", 0, 0},
    // The one-path tour ends at 12.172 s; the run, one second later.
    {"NoUntilAtAll", "", -1, 13172},
};

class UntilOption : public ::testing::TestWithParam<UntilCase> {};

TEST_P(UntilOption, EndsTheRunAtThatTourTime) {
  const std::string scenario = Path(std::string("until-") + GetParam().name + ".json");
  WriteFile(scenario, std::string(R"({"scene": [{"name": "p", "kind": "rep", "model": []}],
                                      "tour": {"paths": [["p"]]})") +
                          GetParam().fileUntil + "}");
  PlayTiming timing;
  // Zero counts as given and ends the run at its start; only the negative marker means that the
  // option is absent.
  timing.hasUntil = GetParam().until >= 0;
  timing.untilSeconds = GetParam().until;
  const std::string trace = Path(std::string("until-") + GetParam().name + ".trace");
  EXPECT_EQ(RunCommand(scenario, Traced(trace, timing)), kExitOk);
  EXPECT_EQ(SummaryMs(ReadFile(trace)), GetParam().summaryMs);
}

INSTANTIATE_TEST_SUITE_P(Runs, UntilOption, ::testing::ValuesIn(kUntilCases),
                         [](const auto& info) { return std::string(info.param.name); });

class RefusedTourStart : public ::testing::TestWithParam<bool> {};

// A tour without paths: the controller refuses it; the run is traced in full, ends at
// once on the wall clock as in virtual time, and fails.
TEST_P(RefusedTourStart, FailsWithAMessageAndEndsAtOnce) {
  // Files of their own: the cases may run at the same time, in processes of their own.
  const std::string name = GetParam() ? "no-paths-realtime" : "no-paths";
  const std::string scenario = Path(name + ".json");
  WriteFile(scenario, R"({"scene": [{"name": "p", "kind": "rep", "model": []}],
                          "tour": {"paths": []}})");
  const std::string trace = Path(name + ".trace");
  PlayTiming timing;
  timing.realtime = GetParam();
  ::testing::internal::CaptureStderr();
  // Not kExitBadInput: the reader accepts an empty list of paths, and the refusal comes only from
  // the controller, once the run has begun.
  EXPECT_EQ(RunCommand(scenario, Traced(trace, timing)), kExitFailure);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ryx-tour: " + scenario +
                ": the controller refused to start the tour (it needs a viewer and at least "
                "one path)\n");
  const std::string text = ReadFile(trace);
  EXPECT_NE(text.find("\"op\":\"PlayTour\",\"args\":{\"paths\":0"), std::string::npos) << text;
  EXPECT_NE(text.find("\"result\":\"E_FAIL\""), std::string::npos) << text;
  // On the wall clock a fraction of a millisecond may pass before the end, so the time is bounded,
  // not compared with 0.
  EXPECT_LT(SummaryMs(text), 1) << text;
  // SummaryMs gives -1 when there is no summary, which the upper bound alone would accept.
  EXPECT_GE(SummaryMs(text), 0) << text;
}

INSTANTIATE_TEST_SUITE_P(Clocks, RefusedTourStart, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Realtime" : "Virtual"; });

TEST(CheckCommandTest, ValidScenarioPassesAndBadOneIsRefused) {
  const std::string good = Path("check-good.json");
  WriteFile(good, kGood);
  const std::string bad = Path("check-bad.json");
  // The empty "paths" is accepted here too; the error must point to "until".
  WriteFile(bad, "{\"scene\": [], \"tour\": {\"paths\": []}, \"until\": -1}");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(CheckCommand(good), kExitOk);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find(": ok: 1 reps"), std::string::npos);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CheckCommand(bad), kExitBadInput);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(": /until: "), std::string::npos);
}

// Columns of `text`: one per UTF-8 code point.
int Columns(const std::string& text) {
  // Bytes of the form 10xxxxxx continue a code point and are not counted: "é" is two bytes, C3 A9,
  // and adds one.
  int n = 0;
  for (unsigned char c : text)
    n += (c & 0xC0) != 0x80;
  return n;
}

struct ProgressCase {
  const char* name;
  const char* label;
  int columns;
  const char* line;
};
// As the terminal narrows, the bar gives way first, from 30 cells down to 10, then the label loses
// its start, then the label goes and the bar shrinks further, and last the line is cut. At 60
// columns, 59 may be used: 21 for the fixed parts and 27 for the label leave 11 cells, of which
// half, 5.5, is drawn as 6.
const ProgressCase kProgressCases[] = {
    {"FitsAsItIs", "engine / rod", 80,
     "  [###############...............]  50%    12.5 s  engine / rod"},
    {"NoLabel", "", 80, "  [###############...............]  50%    12.5 s"},
    {"BarNarrowsForTheLabel", "engine / crankshaft / rod#2", 60,
     "  [######.....]  50%    12.5 s  engine / crankshaft / rod#2"},
    {"LabelLosesItsStart", "engine / crankshaft / rod#2", 40,
     "  [#####.....]  50%    12.5 s  ...rod#2"},
    {"NotACharacterCut", "moteur / bielle-é", 38, "  [#####.....]  50%    12.5 s  ...e-é"},
    {"BarNarrowsBelowTen", "engine / rod", 26, "  [###...]  50%    12.5 s"},
    {"LineCutLast", "engine / rod", 12, "  []  50%  "},
};

class ProgressLineFit : public ::testing::TestWithParam<ProgressCase> {};

// Never as wide as the terminal: a line in the last column wraps on some terminals.
TEST_P(ProgressLineFit, StaysWithinTheTerminal) {
  const ProgressCase& c = GetParam();
  const std::string line = ProgressLine(0.5f, 12500, c.label, c.columns);
  EXPECT_EQ(line, c.line);
  // Counted in columns, not bytes: the line with "é" has 37 columns but 38 bytes, and would fail
  // against 38 by its size.
  EXPECT_LT(Columns(line), c.columns);
}

INSTANTIATE_TEST_SUITE_P(Widths, ProgressLineFit, ::testing::ValuesIn(kProgressCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

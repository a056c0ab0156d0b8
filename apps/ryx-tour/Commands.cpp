/*
 * Runs the `run`, `check` and `demo` commands and holds the helpers they share for messages, exit
 * statuses, timing checks and scenario loading. The two that play a tour check the timing, read
 * the scenario and open their outputs first, so bad input is refused before the controller starts.
 * RunScenario then drives the tour and tells the observers; afterwards the pictures are finished
 * and their paths printed, and the first failure in a fixed order decides the status. The
 * InterruptScope must outlive the run, because the signal is asked for only after the outputs are
 * completed.
 */
#include "Commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <iostream>
#include <iterator>

#include "import/ModelImport.h"
#include "Interrupt.h"
#include "output/DemoPrinter.h"
#include "run/TourRunner.h"
#include "scenario/DemoScenario.h"
#include "scenario/ScenarioError.h"
#include "scenario/ScenarioReader.h"
#include "trace/TraceOutput.h"
#include "trace/TraceWriter.h"

namespace ryxtour {
namespace {

// Reads a scenario, or reports why not; false on bad input.
bool Load(const std::string& file, const std::string* text, Scenario& scenario) {
  try {
    // With `text` given, nothing is opened: `file` is then only the name that messages carry.
    scenario = text ? ReadScenarioText(*text, file) : ReadScenarioFile(file);
    PrintWarnings(file, scenario.warnings);
    return true;
  } catch (const ScenarioError& e) {
    // A model given to `run` or `check`: its JSON error would only mislead.
    const ScenarioError model(
        "", "not a scenario (JSON) but, by its name, a model file: `ryx-tour play FILE` tours it");
    // The hint needs a real, readable file: standard input and the bundled demo come with `text`,
    // and a model that cannot be read keeps its own error, which names the true cause.
    const bool isModel = text == nullptr && IsModelFileName(file) && access(file.c_str(), R_OK) == 0;
    std::fprintf(stderr, "%s\n", FormatScenarioError(file, isModel ? model : e).c_str());
    return false;
  }
}

// Standard input, whole; false when it cannot be read.
bool ReadStandardInput(std::string& text) {
  // Stream buffer iterators take each character as it is; reading with >> would drop the white
  // space.
  text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  return !std::cin.bad();
}

// The longest run, in tour seconds, as a scenario's `until` allows.
constexpr double kLongestUntilSeconds = 3600;

}  // namespace

int Say(const std::string& what, int status) {
  std::fprintf(stderr, "ryx-tour: %s\n", what.c_str());
  return status;
}

int Failed(const std::string& what) {
  return Say(what, kExitFailure);
}

int SignalEnded(int signal) {
  return Say(SignalAccount(signal) + ": the tour was ended", SignalExitStatus(signal));
}

int OutputLost(const std::string& why) {
  return Failed("cannot write to standard output: " + why);
}

int FlushStandardOutput(int status) {
  // Cleared so that a value left by some earlier call is not given as the cause. The ferror test
  // also sees a write that failed before this flush; errno may then stay 0, and the text falls
  // back to "write error".
  errno = 0;
  const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  // A status that already tells of a failure is kept, so a lost output does not replace the first
  // cause.
  if (written || status != kExitOk) return status;
  return OutputLost(errno != 0 ? std::strerror(errno) : "write error");
}

void PrintWarnings(const std::string& file, const std::vector<std::string>& warnings) {
  // With 13 warnings, 10 are printed and the last line says "and 3 warnings more".
  const std::size_t shown = std::min(warnings.size(), kMaxWarningLines);
  for (std::size_t i = 0; i < shown; ++i)
    std::fprintf(stderr, "%s: %s\n", file.c_str(), warnings[i].c_str());
  if (warnings.size() > shown)
    std::fprintf(stderr, "%s: and %zu warnings more\n", file.c_str(), warnings.size() - shown);
}

std::string Number(double value) {
  // Six significant digits with sign and exponent, as in -1.23457e-308, fit well within 32
  // characters. 3600 gives "3600" and 1234567 gives "1.23457e+06".
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string VersionText() {
  return std::string("ryx-tour ") + RYX_TOUR_VERSION;
}

bool CheckTiming(const PlayTiming& timing, std::string* error) {
  // The negated comparison refuses NaN along with zero and negative factors; infinity passes it
  // and needs the second test.
  if (!(timing.speed > 0) || !std::isfinite(timing.speed)) {
    *error = "--speed " + Number(timing.speed) + ": the factor must be a positive finite number";
    return false;
  }
  // A factor of 1 changes nothing, so it is accepted without --realtime even when typed out.
  if (timing.speed != 1 && !timing.realtime) {
    *error = "--speed " + Number(timing.speed) + " plays on the wall clock: it needs --realtime";
    return false;
  }
  // Both ends are allowed. Negating the whole range refuses NaN too, since any comparison with it
  // is false.
  if (timing.hasUntil &&
      !(timing.untilSeconds >= 0 && timing.untilSeconds <= kLongestUntilSeconds)) {
    *error = "--until " + Number(timing.untilSeconds) + ": the end of the run must lie " +
             "from 0 to 3600 seconds";
    return false;
  }
  return true;
}

RunOptions TimedRunOptions(const PlayTiming& timing) {
  RunOptions options;
  options.realtime = timing.realtime;
  options.speed = timing.speed;
  // Rounded to whole milliseconds: 2.0004 s becomes 2000. Without --until the field keeps its
  // default, which leaves the end to the scenario.
  if (timing.hasUntil) options.untilMs = std::round(timing.untilSeconds * 1000);
  options.interrupt = InterruptScope::Flag();
  return options;
}

int RunCommand(const std::string& scenarioPath, const RunRequest& request) {
  std::string error;
  if (!CheckTiming(request.timing, &error)) return Say(error, kExitBadInput);
  Scenario scenario;
  if (!LoadScenario(scenarioPath, scenario)) return kExitBadInput;
  RunPictures drawn;
  // Opened before the trace, so a refused picture request returns with the trace file still
  // untouched.
  if (!drawn.Open(request.pictures, scenario, &error)) return Say(error, kExitBadInput);
  TraceOutput trace;
  if (!trace.Open(request.trace.empty() ? "-" : request.trace, &error))
    return Say(error, kExitBadInput);
  // The progress line only; it also sees whether the controller took the tour.
  DemoPrinter progress(
      scenario, stderr,
      request.timing.realtime && !request.pictures.Any() && isatty(STDERR_FILENO) != 0,
      "ryx-tour run");
  progress.SetProgressOnly();
  RunOptions options = TimedRunOptions(request.timing);
  options.frames = request.frames;
  // A stop signal from here on ends the tour, and the trace and the pictures are still
  // completed; a second one ends the program at once.
  InterruptScope interrupt;
  const int status = RunScenario(scenario, options, trace, drawn.Observers(&progress), &error);
  std::string traceError;
  // Closed before the run's status is looked at, so a failed run closes its trace as well. The
  // separate string keeps the run's own message in `error`.
  const bool traced = trace.Close(&traceError);
  // An interrupted run goes on from here, as its pictures still have to be completed.
  if (status != kExitOk && status != kRunInterrupted) return Failed(error);
  std::string pictureError;
  const bool pictured = drawn.Finish(&pictureError);
  // Said at once but not returned: a lost trace, a signal or a refused start may still follow with
  // its own line. If none does, the last line returns 1.
  if (!pictured) Failed(pictureError);
  // As play says them: on standard output, unless the trace goes there.
  std::FILE* said = request.trace.empty() || request.trace == "-" ? stderr : stdout;
  for (const std::string& file : drawn.Written())
    std::fprintf(said, "Picture: %s\n", file.c_str());
  if (!traced) return Failed(traceError);
  // Asked before Started(), since a signal that came before the tour began would otherwise be
  // reported as a refusal by the controller.
  if (const int signal = InterruptScope::Signal()) return SignalEnded(signal);
  if (!progress.Started())
    return Failed(scenario.file + ": the controller refused to start the tour (it needs a " +
                  "viewer and at least one path)");
  return pictured ? kExitOk : kExitFailure;
}

bool LoadScenario(const std::string& path, Scenario& scenario) {
  if (path != kStandardInput) return Load(path, nullptr, scenario);
  std::string text;
  if (!ReadStandardInput(text)) {
    std::fprintf(stderr, "%s: cannot read the file: read error\n", kStandardInputName);
    return false;
  }
  return Load(kStandardInputName, &text, scenario);
}

int CheckCommand(const std::string& scenarioPath) {
  Scenario scenario;
  if (!LoadScenario(scenarioPath, scenario)) return kExitBadInput;
  // Only the first tour is described; loading must have left at least one in the list.
  const TourDef& tour = scenario.tours[0];
  const std::size_t warnings = scenario.warnings.size();
  std::string tail;
  if (warnings > 0)
    tail = "; " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
  // One path, two actions and one warning read "an orbit tour of 1 path, 2 actions; 1 warning".
  std::printf("%s: ok: %zu reps (%zu at the top level), %s tour of %zu path%s, %zu action%s%s\n",
              scenario.file.c_str(), scenario.reps.size(), scenario.scene.size(),
              tour.Orbit() ? "an orbit" : "a standard-views", tour.entries.size(),
              tour.entries.size() == 1 ? "" : "s", scenario.actions.size(),
              scenario.actions.size() == 1 ? "" : "s", tail.c_str());
  return kExitOk;
}

int CheckCommand(const std::vector<std::string>& scenarioPaths) {
  int worst = kExitOk;
  for (const std::string& path : scenarioPaths) {
    std::fflush(stderr);  // each file's account after its own messages
    // The larger status is the worse one: a file that passes gives 0 and bad input gives 2. An
    // empty list gives 0.
    worst = std::max(worst, CheckCommand(path));
    std::fflush(stdout);
  }
  return worst;
}

int DemoCommand(const PlayTiming& timing, const PictureRequest& pictures) {
  std::string error;
  if (!CheckTiming(timing, &error)) return Say(error, kExitBadInput);
  Scenario scenario;
  const std::string text = DemoScenarioText();
  if (!Load("demo.json (bundled)", &text, scenario)) return kExitBadInput;
  RunPictures drawn;
  if (!drawn.Open(pictures, scenario, &error)) return Say(error, kExitBadInput);
  DemoPrinter printer(scenario, stdout, isatty(STDOUT_FILENO) != 0);
  InterruptScope interrupt;  // to the end: the pictures are completed too
  // The scope above has to exist by now, because this call is handed the interrupt flag as well.
  printer.SetTourMs(PlayedTourMs(scenario, InterruptScope::Flag()));
  RunOptions options = TimedRunOptions(timing);
  options.endTourAtUntil = true;  // so that the account shows everything given back
  const int status = RunScenario(scenario, options, drawn.Observers(&printer), &error);
  if (status != kExitOk && status != kRunInterrupted) return Failed(error);
  if (!drawn.Finish(&error)) return Failed(error);
  for (const std::string& file : drawn.Written())
    std::printf("Picture: %s\n", file.c_str());
  // Brings the summary out before a line about a signal goes to standard error, so the two keep
  // their order on one terminal.
  std::fflush(stdout);
  if (const int signal = InterruptScope::Signal()) return SignalEnded(signal);
  if (!printer.WriteError().empty()) return OutputLost(printer.WriteError());
  // A run that ended normally still exits 1 if the printer did not see the whole tour played and
  // the scene given back.
  return printer.Succeeded() ? kExitOk : kExitFailure;
}

}  // namespace ryxtour

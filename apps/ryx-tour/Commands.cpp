#include "Commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "ModelCommands.h"
#include "output/DemoPrinter.h"
#include "run/TourRunner.h"
#include "scenario/DemoScenario.h"
#include "scenario/ScenarioError.h"
#include "scenario/ScenarioReader.h"

namespace ryxtour {
namespace {

class StreamSink : public TraceSink {
 public:
  StreamSink(std::FILE* out, bool flushEachLine) : out_(out), flush_(flushEachLine) {}
  void Write(const std::string& line) override {
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fputc('\n', out_);
    if (flush_) std::fflush(out_);
  }

 private:
  std::FILE* out_;
  bool flush_;
};

class MemorySink : public TraceSink {
 public:
  void Write(const std::string& line) override {
    text_ += line;
    text_ += '\n';
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

class NullSink : public TraceSink {
 public:
  void Write(const std::string&) override {}
};

// Reads a scenario, or reports why not; false on bad input.
bool Load(const std::string& file, const std::string* text, Scenario& scenario) {
  try {
    scenario = text ? ReadScenarioText(*text, file) : ReadScenarioFile(file);
    PrintWarnings(file, scenario.warnings);
    return true;
  } catch (const ScenarioError& e) {
    std::fprintf(stderr, "%s\n", FormatScenarioError(file, e).c_str());
    return false;
  }
}

// Standard input, whole; false when it cannot be read.
bool ReadStandardInput(std::string& text) {
  text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  return !std::cin.bad();
}

int Failed(const std::string& what) {
  std::fprintf(stderr, "ryx-tour: %s\n", what.c_str());
  return kExitFailure;
}

}  // namespace

std::string VersionText() {
  return std::string("ryx-tour ") + RYX_TOUR_VERSION;
}

int RunCommand(const std::string& scenarioPath, const std::string& tracePath, bool frames,
               bool realtime, const PictureRequest& pictures) {
  Scenario scenario;
  if (!LoadScenario(scenarioPath, scenario)) return kExitBadInput;
  RunPictures drawn;
  if (!drawn.Open(pictures, scenario)) return kExitBadInput;
  RunObserver* observer = drawn.Observer(nullptr);
  RunOptions options;
  options.frames = frames;
  options.realtime = realtime;
  std::string error;
  if (tracePath.empty() || tracePath == "-") {
    StreamSink sink(stdout, realtime);
    const int status = RunScenario(scenario, options, sink, observer, &error);
    std::fflush(stdout);
    if (status != kExitOk) return Failed(error);
    return drawn.Finish() ? kExitOk : kExitFailure;
  }
  MemorySink sink;
  if (RunScenario(scenario, options, sink, observer, &error) != kExitOk) return Failed(error);
  if (!drawn.Finish()) return kExitFailure;
  std::ofstream out(tracePath, std::ios::binary | std::ios::trunc);
  out << sink.Text();
  out.close();
  if (!out) return Failed("cannot write the trace to " + tracePath + ": " + std::strerror(errno));
  return kExitOk;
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
  const TourDef& tour = scenario.tours[0];
  const std::size_t warnings = scenario.warnings.size();
  std::string tail;
  if (warnings > 0)
    tail = "; " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
  std::printf("%s: ok: %zu reps (%zu at the top level), %s tour of %zu path%s, %zu action%s%s\n",
              scenario.file.c_str(), scenario.reps.size(), scenario.scene.size(),
              tour.mode == 1 ? "an orbit" : "a standard-views", tour.entries.size(),
              tour.entries.size() == 1 ? "" : "s", scenario.actions.size(),
              scenario.actions.size() == 1 ? "" : "s", tail.c_str());
  return kExitOk;
}

int CheckCommand(const std::vector<std::string>& scenarioPaths) {
  int worst = kExitOk;
  for (const std::string& path : scenarioPaths) {
    std::fflush(stderr);  // each file's account after its own messages
    worst = std::max(worst, CheckCommand(path));
    std::fflush(stdout);
  }
  return worst;
}

int DemoCommand(bool realtime, const PictureRequest& pictures) {
  Scenario scenario;
  const std::string text = DemoScenarioText();
  if (!Load("demo.json (bundled)", &text, scenario)) return kExitBadInput;
  RunPictures drawn;
  if (!drawn.Open(pictures, scenario)) return kExitBadInput;
  RunOptions options;
  options.realtime = realtime;
  DemoPrinter printer(scenario, stdout, isatty(STDOUT_FILENO) != 0);
  NullSink sink;
  std::string error;
  if (RunScenario(scenario, options, sink, drawn.Observer(&printer), &error) != kExitOk)
    return Failed(error);
  if (!drawn.Finish()) return kExitFailure;
  for (const std::string& file : drawn.Written())
    std::printf("Picture: %s\n", file.c_str());
  return printer.Succeeded() ? kExitOk : kExitFailure;
}

}  // namespace ryxtour

#include "ModelCommands.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Commands.h"
#include "import/NodeNames.h"
#include "Interrupt.h"
#include "output/DemoPrinter.h"
#include "output/TextColumns.h"
#include "run/TourRunner.h"
#include "trace/TraceOutput.h"
#include "trace/TraceWriter.h"

namespace ryxtour {
namespace {

constexpr double kLongestImportSeconds = 86400;  // a day

// A name ending in ".json", as scenario files are named.
bool IsScenarioFileName(const std::string& file) {
  if (file.size() < 5) return false;
  std::string end = file.substr(file.size() - 5);
  for (char& c : end)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".json";
}

// A number that fills `text` whole (no sign, no space, no junk), finite.
bool WholeNumber(const std::string& text, double* value) {
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.'))
    return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(*value);
}

// What a command needs of the model: all of it, or its outline (ImportedModel::Outline).
enum class Need { Whole, Outline };

// Imports the model and chooses its elements, or says why not (false).
bool Load(const ModelRequest& request, Need need, ImportedModel& model,
          std::vector<int>& elements) {
  const char* file = request.file.c_str();
  if (!(request.limits.seconds > 0 && request.limits.seconds <= kLongestImportSeconds)) {
    Say("--import-timeout " + Number(request.limits.seconds) +
            ": the time bound must be a positive number of seconds, at most 86400",
        kExitBadInput);
    return false;
  }
  try {
    // The reader runs in a child process whose standard error goes nowhere: the
    // progress line of a long CAD import is written to a copy of ours, on a terminal.
    ImportOptions options = request.import;
    const bool terminal = isatty(fileno(stderr)) != 0;
    if (terminal) {
      std::fflush(stderr);
      options.progressFd = dup(fileno(stderr));
    }
    // Whatever became of the reader, no progress is left on the line.
    struct CloseProgress {
      int fd;
      ~CloseProgress() {
        if (fd < 0) return;
        static const char wipe[] = "\r\033[K";
        (void)!write(fd, wipe, sizeof wipe - 1);
        close(fd);
      }
    } closing{options.progressFd};
    model = ReadInChild(
        [&] {
          ImportedModel read = ImportModelFile(request.file, options);
          if (need == Need::Outline) read.Outline();
          return read;
        },
        request.limits);
  } catch (const ReaderTimeout& e) {
    std::fprintf(stderr, "%s: %s (--import-timeout SECONDS sets another)\n", file, e.what());
    return false;
  } catch (const ModelError& e) {
    if (IsScenarioFileName(request.file) && access(file, R_OK) == 0)
      std::fprintf(stderr,
                   "%s: not a model but, by its name, a scenario file: `ryx-tour run FILE` "
                   "plays it\n",
                   file);
    else
      std::fprintf(stderr, "%s: %s\n", file, e.what());
    return false;
  }
  try {
    elements = SelectElements(model, request.selection);
  } catch (const SelectionError& e) {
    std::fprintf(stderr, "%s: --select %s\n", file, e.what());
    return false;
  } catch (const ModelError& e) {
    if (request.selection.depth >= 0)
      std::fprintf(stderr, "%s: --depth %d: %s\n", file, request.selection.depth, e.what());
    else
      std::fprintf(stderr, "%s: %s\n", file, e.what());
    return false;
  }
  std::vector<std::string> lines;
  for (const std::string& warning : model.warnings)
    lines.push_back("warning: " + warning);
  PrintWarnings(request.file, lines);
  // A reader that keeps no reason (it has no choice to tell) prints no line.
  if (request.import.up == UpAxis::FromFile && !model.upReason.empty())
    std::fprintf(stderr, "%s\n", UpAxisLine(model).c_str());
  return true;
}

// A node's radius and centre as `list` writes them; "-" for a node without geometry.
struct SphereColumns {
  std::string radius = "-";
  std::string centre = "-";
};
SphereColumns SphereColumnsOf(const ModelNode& node) {
  SphereColumns columns;
  if (!node.HoldsGeometry()) return columns;
  const RyxMathPointf c = node.sphere.GetCenter();
  columns.radius = Number(node.sphere.GetRadius());
  columns.centre = "(" + Number(c.x) + ", " + Number(c.y) + ", " + Number(c.z) + ")";
  return columns;
}

// "1 node", "2 nodes", "2 meshes".
std::string Count(std::size_t n, const std::string& thing) {
  // The last letter picks the ending, "mesh" giving "meshes"; a count of 0 takes the plural and 1
  // does not.
  const char* plural = thing.back() == 'h' ? "es" : "s";
  return std::to_string(n) + " " + thing + (n == 1 ? "" : plural);
}

}  // namespace

std::string UpAxisLine(const ImportedModel& model) {
  return model.file + ": up axis " + UpAxisName(model.up) + ": " + model.upReason +
         " (--up names another: " + kUpAxisChoices + ")";
}

bool ParseDeflection(const std::string& text, ImportOptions* options, std::string* error) {
  const std::size_t comma = text.find(',');
  const std::string linear = text.substr(0, comma);
  double value = 0, degrees = 0;
  if (!WholeNumber(linear, &value) || !(value > 0)) {
    *error = "--deflection " + QuotedName(text) +
             ": the linear deflection must be a positive number (the model's units), as in "
             "--deflection 0.05 or --deflection 0.05,15";
    return false;
  }
  if (comma != std::string::npos &&
      (!WholeNumber(text.substr(comma + 1), &degrees) || !(degrees > 0) || degrees > 90)) {
    *error = "--deflection " + QuotedName(text) +
             ": the angular deflection after the comma must be a number of degrees above 0 "
             "and at most 90, as in --deflection 0.05,15";
    return false;
  }
  options->linearDeflection = value;
  if (comma != std::string::npos) options->angularDeflection = degrees * M_PI / 180.0;
  return true;
}

int ListCommand(const ModelRequest& request) {
  ImportedModel model;
  std::vector<int> elements;
  if (!Load(request, Need::Outline, model, elements)) return kExitBadInput;
  std::size_t holding = 0, instances = 0;
  for (const ModelNode& node : model.nodes) {
    holding += node.HoldsGeometry();
    instances += node.instances.size();
  }
  std::printf("%s: %s (%zu holding geometry), %s drawn in %s, %s; %s marked *\n",
              request.file.c_str(), Count(model.nodes.size(), "node").c_str(), holding,
              Count(model.meshes.size(), "mesh").c_str(), Count(instances, "instance").c_str(),
              Count(static_cast<std::size_t>(model.triangles), "triangle").c_str(),
              elements.size() == 1
                  ? "the element toured is"
                  : ("the " + std::to_string(elements.size()) + " elements toured are").c_str());
  std::vector<char> chosen(model.nodes.size(), 0);
  for (int e : elements)
    chosen[e] = 1;
  // The radius and centre columns are as wide as their widest entry (measured in a
  // first pass, written in a second: a large model's listing is not held); on a
  // terminal a path that would wrap loses its start instead (its end names the node).
  int radiusWidth = 6, centreWidth = 6;
  for (const ModelNode& node : model.nodes) {
    const SphereColumns columns = SphereColumnsOf(node);
    radiusWidth = std::max(radiusWidth, Columns(columns.radius));
    centreWidth = std::max(centreWidth, Columns(columns.centre));
  }
  const int pathRoom =
      isatty(fileno(stdout))
          ? std::max(20, TerminalColumns(stdout) - 1 -
                             (2 + 5 + 1 + 10 + 2 + radiusWidth + 1 + centreWidth + 1))
          : -1;
  // A part or sub-assembly that the model shows several times says how many times
  // after its path ("×4"): each of its nodes is one instance of it.
  std::vector<int> uses;
  for (const ModelNode& node : model.nodes) {
    if (node.product < 0) continue;
    if (static_cast<std::size_t>(node.product) >= uses.size()) uses.resize(node.product + 1, 0);
    ++uses[node.product];
  }
  std::printf("  %5s %10s  %-*s %-*s %s\n", "depth", "triangles", radiusWidth, "radius",
              centreWidth, "centre", "path");
  for (std::size_t n = 0; n < model.nodes.size(); ++n) {
    const ModelNode& node = model.nodes[n];
    const std::string times = node.product >= 0 && uses[node.product] > 1
                                  ? "  \xC3\x97" + std::to_string(uses[node.product])
                                  : "";
    std::string path = model.PathOf(static_cast<int>(n));
    if (pathRoom >= 0) path = KeepEnd(path, std::max(10, pathRoom - Columns(times)));
    const SphereColumns sphere = SphereColumnsOf(node);
    std::printf("%c %5d %10lld  %-*s %-*s %s%s\n", chosen[n] ? '*' : ' ', node.depth,
                static_cast<long long>(node.triangles), radiusWidth, sphere.radius.c_str(),
                centreWidth, sphere.centre.c_str(), path.c_str(), times.c_str());
    // A reader that went away (`| head`) ends the listing.
    if (std::ferror(stdout) != 0) return OutputLost(std::strerror(errno));
  }
  return FlushStandardOutput(kExitOk);
}

bool LoadModelScenario(const PlayRequest& request, Scenario* scenario) {
  ImportedModel model;
  std::vector<int> elements;
  if (!Load(request.model, Need::Whole, model, elements)) return false;
  try {
    *scenario = ModelPlayScenario(std::move(model), elements, request.play);
  } catch (const ModelError& e) {
    std::fprintf(stderr, "%s: %s\n", request.model.file.c_str(), e.what());
    return false;
  }
  return true;  // the scenario's reps share the meshes; the rest of the import goes now
}

int PlayCommand(const PlayRequest& request) {
  std::string error;
  if (!CheckTiming(request.timing, &error)) return Say(error, kExitBadInput);
  Scenario scenario;
  if (!LoadModelScenario(request, &scenario)) return kExitBadInput;
  RunPictures drawn;
  if (!drawn.Open(request.pictures, scenario, &error)) return Say(error, kExitBadInput);
  TraceOutput trace;
  if (!trace.Open(request.trace, &error)) return Say(error, kExitBadInput);
  RunOptions options = TimedRunOptions(request.timing);
  options.frames = request.frames;
  options.endTourAtUntil = true;  // so that the account shows everything given back
  std::FILE* summary = request.trace == "-" ? stderr : stdout;
  DemoPrinter printer(scenario, summary, isatty(fileno(summary)) != 0, "ryx-tour play");
  // A stop signal from here on ends the tour, and the trace and the pictures are still
  // completed; a second one ends the program at once.
  InterruptScope interrupt;
  printer.SetTourMs(PlayedTourMs(scenario, InterruptScope::Flag()));
  // No trace asked for: none is made.
  const std::vector<RunObserver*> observers = drawn.Observers(&printer);
  const int status = request.trace.empty()
                         ? RunScenario(scenario, options, observers, &error)
                         : RunScenario(scenario, options, trace, observers, &error);
  std::string traceError;
  const bool traced = trace.Close(&traceError);
  if (status != kExitOk && status != kRunInterrupted) return Failed(error);
  if (!drawn.Finish(&error)) return Failed(error);
  for (const std::string& file : drawn.Written())
    std::fprintf(summary, "Picture: %s\n", file.c_str());
  std::fflush(stdout);
  if (!traced) return Failed(traceError);
  if (const int signal = InterruptScope::Signal()) return SignalEnded(signal);
  if (!printer.WriteError().empty() && summary == stdout) return OutputLost(printer.WriteError());
  return printer.Succeeded() ? kExitOk : kExitFailure;
}

}  // namespace ryxtour

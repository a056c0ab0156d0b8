#include "ModelCommands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "Commands.h"
#include "output/DemoPrinter.h"
#include "run/TourRunner.h"

namespace ryxtour {
namespace {

class LineSink : public TraceSink {
 public:
  LineSink(std::FILE* out, bool flushEachLine) : out_(out), flush_(flushEachLine) {}
  void Write(const std::string& line) override {
    if (out_ == nullptr) {
      text_ += line;
      text_ += '\n';
      return;
    }
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fputc('\n', out_);
    if (flush_) std::fflush(out_);
  }
  const std::string& Text() const { return text_; }

 private:
  std::FILE* out_;  // null: kept in text_
  bool flush_;
  std::string text_;
};

class NoSink : public TraceSink {
 public:
  void Write(const std::string&) override {}
};

// Imports the model and chooses its elements, or says why not (false).
bool Load(const ModelRequest& request, ImportedModel& model, std::vector<int>& elements) {
  const char* file = request.file.c_str();
  try {
    model = ImportModelFile(request.file, request.import);
  } catch (const ModelError& e) {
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
  return true;
}

// "1 node", "2 nodes", "2 meshes".
std::string Count(std::size_t n, const std::string& thing) {
  const char* plural = thing.back() == 'h' ? "es" : "s";
  return std::to_string(n) + " " + thing + (n == 1 ? "" : plural);
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

void PrintWarnings(const std::string& file, const std::vector<std::string>& warnings) {
  const std::size_t shown = std::min(warnings.size(), kMaxWarningLines);
  for (std::size_t i = 0; i < shown; ++i)
    std::fprintf(stderr, "%s: %s\n", file.c_str(), warnings[i].c_str());
  if (warnings.size() > shown)
    std::fprintf(stderr, "%s: and %zu warnings more\n", file.c_str(), warnings.size() - shown);
}

int ListCommand(const ModelRequest& request) {
  ImportedModel model;
  std::vector<int> elements;
  if (!Load(request, model, elements)) return kExitBadInput;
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
  std::printf("  %5s %10s  %-12s %-40s %s\n", "depth", "triangles", "radius", "centre", "path");
  std::vector<char> chosen(model.nodes.size(), 0);
  for (int e : elements)
    chosen[e] = 1;
  for (std::size_t n = 0; n < model.nodes.size(); ++n) {
    const ModelNode& node = model.nodes[n];
    std::string radius = "-", centre = "-";
    if (node.HoldsGeometry()) {
      const RyxMathPointf c = node.sphere.GetCenter();
      radius = Number(node.sphere.GetRadius());
      centre = "(" + Number(c.x) + ", " + Number(c.y) + ", " + Number(c.z) + ")";
    }
    std::printf("%c %5d %10lld  %-12s %-40s %s\n", chosen[n] ? '*' : ' ', node.depth,
                static_cast<long long>(node.triangles), radius.c_str(), centre.c_str(),
                node.path.c_str());
  }
  return kExitOk;
}

bool LoadModelScenario(const PlayRequest& request, Scenario* scenario) {
  ImportedModel model;
  std::vector<int> elements;
  if (!Load(request.model, model, elements)) return false;
  *scenario = ModelPlayScenario(model, elements, request.play);
  return true;  // the scenario's reps share the meshes; the rest of the import goes now
}

int PlayCommand(const PlayRequest& request) {
  Scenario scenario;
  if (!LoadModelScenario(request, &scenario)) return kExitBadInput;
  RunPictures drawn;
  if (!drawn.Open(request.pictures, scenario)) return kExitBadInput;
  RunOptions options;
  options.realtime = request.realtime;
  options.frames = request.frames;
  const bool traceOnStdout = request.trace == "-";
  std::FILE* summary = traceOnStdout ? stderr : stdout;
  DemoPrinter printer(scenario, summary, isatty(fileno(summary)) != 0, "ryx-tour play");
  NoSink none;
  LineSink toStdout(stdout, request.realtime);
  LineSink kept(nullptr, false);
  TraceSink& sink = request.trace.empty() ? static_cast<TraceSink&>(none)
                    : traceOnStdout       ? static_cast<TraceSink&>(toStdout)
                                          : static_cast<TraceSink&>(kept);
  std::string error;
  if (RunScenario(scenario, options, sink, drawn.Observer(&printer), &error) != kExitOk) {
    std::fprintf(stderr, "ryx-tour: %s\n", error.c_str());
    return kExitFailure;
  }
  if (!drawn.Finish()) return kExitFailure;
  for (const std::string& file : drawn.Written())
    std::fprintf(summary, "Picture: %s\n", file.c_str());
  std::fflush(stdout);
  if (!request.trace.empty() && !traceOnStdout) {
    std::ofstream out(request.trace, std::ios::binary | std::ios::trunc);
    out << kept.Text();
    out.close();
    if (!out) {
      std::fprintf(stderr, "ryx-tour: cannot write the trace to %s: %s\n", request.trace.c_str(),
                   std::strerror(errno));
      return kExitFailure;
    }
  }
  return printer.Succeeded() ? kExitOk : kExitFailure;
}

}  // namespace ryxtour

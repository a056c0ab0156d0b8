/*
 * Plays a tour once in virtual time and writes what it showed as a glTF file, a web page or both.
 * Names, numbers and clashes between files are checked first, then the input is read and the
 * outputs opened, and only then does the tour play, with TourSampler recording it as an observer.
 * Both outputs are made from the one asset that BuildTourAsset builds from the scenario and the
 * samples. The output files are opened under temporary names, so leaving early at any step before
 * the writing keeps earlier exports as they were.
 */
#include "ExportCommand.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "Commands.h"
#include "Interrupt.h"
#include "output/GltfTour.h"
#include "output/TourPage.h"
#include "output/TourSampler.h"
#include "run/TourRunner.h"

namespace ryxtour {
namespace {

std::string Lower(std::string text) {
  // The character is taken as unsigned because std::tolower is undefined for negative values,
  // which bytes of non-ASCII names can be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The dot is part of the result: "Tour.GLB" gives ".glb", and an empty path or a name without a
// dot gives an empty string.
std::string Extension(const std::string& path) {
  return Lower(std::filesystem::path(path).extension().string());
}

// A file written whole or not at all: the bytes go to a file beside it, which takes
// its name once complete. Opened before the tour plays, so that an output that cannot
// be written is refused first.
class OutputFile {
 public:
  // After a successful Write both members are cleared, so this removes only a file that was never
  // completed.
  ~OutputFile() { Discard(); }

  bool Open(const std::string& path, std::string* error) {
    path_ = path;
    // Kept in the target's own directory, so the later rename stays within one file system:
    // "a.glb" is written as "a.glb.part".
    part_ = path + ".part";
    file_ = std::fopen(part_.c_str(), "wb");
    if (file_ == nullptr) *error = "cannot write " + path + ": " + std::strerror(errno);
    return file_ != nullptr;
  }
  // Needs a file that Open accepted, and works once, since it closes the file whatever happens.
  // The final name appears only after the write, the close and the rename have all succeeded.
  bool Write(const void* bytes, std::size_t size, std::string* error) {
    const bool written = std::fwrite(bytes, 1, size, file_) == size;
    // Checked because buffered bytes may reach the disk only now, so a full disk can show up here
    // first.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed || std::rename(part_.c_str(), path_.c_str()) != 0) {
      *error = "cannot write " + path_ + ": " + std::strerror(errno);
      std::remove(part_.c_str());
      return false;
    }
    // The file now has its final name; with the temporary name forgotten, Discard has nothing to
    // remove.
    part_.clear();
    return true;
  }
  void Discard() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!part_.empty()) std::remove(part_.c_str());
    part_.clear();
  }

 private:
  std::string path_, part_;
  std::FILE* file_ = nullptr;
};

// Whether `a` and `b` name the same file (an existing one, through any path or link),
// or the same path.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error, errorA, errorB;
  // Finds links and different spellings of an existing file. The error_code form gives false for
  // missing files where the other would throw.
  if (std::filesystem::equivalent(a, b, error)) return true;
  // For outputs that do not exist yet, the paths are compared after the part that exists is
  // resolved: with a directory "out", "out/a.glb" and "out/./a.glb" are equal. If either cannot be
  // resolved, they count as different.
  const std::filesystem::path pa = std::filesystem::weakly_canonical(a, errorA);
  const std::filesystem::path pb = std::filesystem::weakly_canonical(b, errorB);
  return !errorA && !errorB && !pa.empty() && pa == pb;
}

// Why the outputs would overwrite the input or each other, or empty.
std::string Clash(const ExportRequest& request) {
  // "-" is standard input and not a path, so it is not compared with the outputs.
  const bool fromFile = request.input != kStandardInput;
  for (const std::string* out : {&request.gltf, &request.html}) {
    if (out->empty()) continue;
    if (fromFile && SameFile(*out, request.input))
      return *out + ": that is the file read; the export would overwrite it";
  }
  if (!request.gltf.empty() && !request.html.empty() && SameFile(request.gltf, request.html))
    return "--gltf and --html name the same file, " + request.html;
  return std::string();
}

// Any other extension, or none, makes the input a model file.
bool IsScenario(const std::string& input) {
  return input == kStandardInput || Extension(input) == ".json";
}

// The scenario to play, with the request's tour options; false when it cannot be read
// (said on stderr).
bool LoadExported(const ExportRequest& request, Scenario* scenario) {
  if (!IsScenario(request.input)) {
    PlayRequest play;
    play.model = request.model;
    // Set after the copy above, because the command line puts the file's name in `input` and not
    // in the model request.
    play.model.file = request.input;
    play.play = request.play;
    return LoadModelScenario(play, scenario);
  }
  if (request.modelOptionsGiven) {
    Say(request.input +
            ": --select, --depth, --up, --import-timeout and --deflection are for a model "
            "file; "
            "a scenario names its model and its tour's paths itself",
        kExitBadInput);
    return false;
  }
  if (!LoadScenario(request.input, *scenario)) return false;
  TourDef& tour = scenario->tours[0];
  // Mode 0 is the standard-views tour and mode 1 the orbit. An option not given leaves the
  // scenario's own setting, so highlighting can be turned on here but not off.
  if (request.viewsGiven) tour.mode = 0;
  if (request.orbitGiven) tour.mode = 1;
  if (request.highlightGiven) tour.highlight = true;
  return true;
}

// "parts/engine.json" gives "engine".
std::string Title(const ExportRequest& request) {
  if (request.input == kStandardInput) return "tour";
  const std::string stem = std::filesystem::path(request.input).stem().string();
  return stem.empty() ? "tour" : stem;
}

}  // namespace

int ExportCommand(const ExportRequest& request) {
  if (request.gltf.empty() && request.html.empty())
    return Say("export: say what to write: --gltf OUT.glb (or OUT.gltf), --html OUT.html, or both",
               kExitBadInput);
  const std::string kind = Extension(request.gltf);
  if (!request.gltf.empty() && kind != ".glb" && kind != ".gltf")
    return Say("--gltf " + request.gltf +
                   ": the name ends in .glb (binary glTF) or .gltf (JSON, data inline)",
               kExitBadInput);
  if (!request.html.empty() && !HasTourPage())
    return Say(
        "--html: this ryx-tour was built without the web player (Node.js and npm were "
        "missing at build time)",
        kExitBadInput);
  // The negated test refuses NaN as well as negative rates; 0 is let through and means a key for
  // every frame.
  if (!(request.fps >= 0) || request.fps > render::kMaxFps)
    return Say("--fps: keys per second from 0 (every frame) to " + Number(render::kMaxFps),
               kExitBadInput);

  // Has to come before the outputs are opened and the tour is played, so that a clash costs
  // nothing.
  const std::string clash = Clash(request);
  if (!clash.empty()) return Say(clash, kExitBadInput);

  Scenario scenario;
  if (!LoadExported(request, &scenario)) return kExitBadInput;
  std::string error;
  // Every return below that comes before a file's Write removes its temporary file through the
  // destructor.
  OutputFile gltfFile, htmlFile;
  if (!request.gltf.empty() && !gltfFile.Open(request.gltf, &error))
    return Say(error, kExitBadInput);
  if (!request.html.empty() && !htmlFile.Open(request.html, &error))
    return Say(error, kExitBadInput);
  RunPictures drawn;
  if (!drawn.Open(request.pictures, scenario, &error)) return Say(error, kExitBadInput);

  TourSampler sampler;
  int status;
  {
    InterruptScope interrupt;
    // Default timing: virtual time, factor 1 and the scenario's own end.
    status =
        RunScenario(scenario, TimedRunOptions(PlayTiming{}), drawn.Observers(&sampler), &error);
  }
  if (status == kRunInterrupted) return Say("interrupted: nothing was written", kExitInterrupted);
  if (status != kExitOk) return Failed(error);
  if (!drawn.Finish(&error)) return Failed(error);
  // Without a single camera sample there is nothing to animate.
  if (sampler.Cameras().empty()) return Failed(scenario.file + ": the tour drew no frame");

  gltf::TourAssetOptions options;
  options.title = Title(request);
  options.fps = request.fps;
  const gltf::TourAsset asset = gltf::BuildTourAsset(scenario, sampler, options);
  if (!request.gltf.empty()) {
    // Just the form asked for is built; the other stays empty and the matching branch below writes
    // the right one.
    const std::string text = kind == ".gltf" ? gltf::GltfText(asset) : std::string();
    const std::vector<std::uint8_t> glb =
        kind == ".glb" ? gltf::GlbBytes(asset) : std::vector<std::uint8_t>();
    const bool written = kind == ".gltf" ? gltfFile.Write(text.data(), text.size(), &error)
                                         : gltfFile.Write(glb.data(), glb.size(), &error);
    if (!written) return Failed(error);
    std::printf("Wrote: %s (%zu bytes)\n", request.gltf.c_str(),
                kind == ".gltf" ? text.size() : glb.size());
  }
  if (!request.html.empty()) {
    // The page holds the binary form even when the glTF file is JSON.
    const std::string page = TourPage(gltf::GlbBytes(asset), options.title);
    // A failure here leaves the glTF file written above in place, since it already has its final
    // name.
    if (!htmlFile.Write(page.data(), page.size(), &error)) return Failed(error);
    std::printf("Wrote: %s (%zu bytes)\n", request.html.c_str(), page.size());
  }
  for (const std::string& file : drawn.Written())
    std::printf("Picture: %s\n", file.c_str());
  return kExitOk;
}

}  // namespace ryxtour

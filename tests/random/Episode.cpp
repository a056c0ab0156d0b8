// The episode's world (application, scene, viewers, controller, listeners) and its
// course: set up, operations, checks, tear down.
#include "Episode.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>

#include "ControllerProbe.h"
#include "RyxVizViewer.h"

namespace {

// The frames of the library and the host on the call stack at this point, one a line,
// names demangled where the dynamic symbol table has them (the controller's members,
// the host's exports); the tester's own frames are left out.
std::string CallStack() {
  void* frames[40];
  const int n = backtrace(frames, 40);
  char** symbols = backtrace_symbols(frames, n);
  if (symbols == nullptr) return "";
  std::string out;
  for (int i = 2; i < n; ++i) {  // from the caller of Fail
    std::string line = symbols[i];
    if (line.find("libRyx") == std::string::npos) continue;
    const size_t open = line.find('(');
    const size_t plus = line.find('+', open);
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
      const std::string mangled = line.substr(open + 1, plus - open - 1);
      int status = 0;
      char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
      if (status == 0 && name != nullptr)
        line = line.substr(0, open + 1) + name + line.substr(plus);
      std::free(name);
    }
    out += "    " + line + "\n";
  }
  std::free(symbols);
  return out;
}

}  // namespace

Episode::Episode(uint64_t seed, const Options& options, OpLog& log)
    : rng_(seed), options_(options), log_(log), seed_(seed) {}

Episode::~Episode() = default;

bool Episode::Run() {
  SetUp();
  const int ops = rng_.Between(1, options_.episodeOps);
  for (int i = 0; i < ops && !failed_; ++i) {
    TopLevelOp();
    if (!failed_) CheckBetweenOps();
  }
  if (!failed_) CheckAtEnd();
  // Reported before the tear-down, which may trip over what went wrong.
  const bool reported = failed_;
  if (reported) log_.Report(failure_);
  TearDown();
  if (!reported && failed_) log_.Report(failure_);
  return !failed_;
}

void Episode::SetUp() {
  countsBefore_ = RyxGetLiveCounts();
  app_ = std::make_unique<RyxApplication>();
  RyxApplication::SetMainApplication(app_.get());
  scene_.Build(rng_);
  MakeViewer(0);
  MakeViewer(1);

  // A fresh controller for every episode, so that an episode replays alone. At times
  // its first allocation fails.
  if (options_.classes(OpClass::AllocFailure) && rng_.Percent(8)) {
    RyxFailNextAllocation(RyxAllocKind::Command);
    RyxOrvPlayController* none = RyxOrvPlayController::GetController();
    Log(std::string("GetController() with its allocation failing -> ") +
        (none != nullptr ? "a controller" : "null"));
    if (none != nullptr) Fail("GetController returned a controller although its allocation failed");
    DrainAllocationFailure(RyxAllocKind::Command);
  }
  controller_ = RyxOrvPlayController::GetController();
  if (controller_ == nullptr) {
    Fail("GetController returned null");
    return;
  }
  Listen();
  expected_ = scene_.Capture(viewers_);
  materialsAtStart_ = scene_.DistinctMaterials();
  baseline_ = RyxGetLiveCounts();
  Log("scene: " + scene_.Summary());
}

void Episode::TearDown() {
  quiet_ = true;
  Unlisten();
  // The host deletes the controller at exit; here at the end of every episode.
  RyxRunExitFunctions();
  controller_ = nullptr;
  for (RyxVizViewer*& viewer : viewers_) {
    if (viewer == nullptr) continue;
    viewer->SetRedrawObserver(nullptr);
    delete viewer;
    viewer = nullptr;
  }
  scene_.DestroyAll();
  app_.reset();
  if (!failed_ && RyxGetLiveCounts() != countsBefore_)
    Fail("after the episode was torn down the host still holds objects:\n" +
         DescribeCounts(RyxGetLiveCounts(), countsBefore_));
}

void Episode::MakeViewer(int slot) {
  static const float kSizes[][2] = {{800, 600}, {1920, 1080}, {300, 900}, {1, 1}, {0, 0}};
  const float* size = kSizes[rng_.Weighted({40, 20, 20, 10, 10})];
  const float aspect = rng_.Percent(70) ? 1.0f : rng_.Uniform(0.5f, 2.0f);
  const float framing = rng_.Percent(70) ? 1.0f : rng_.Uniform(0.5f, 3.0f);
  RyxVizViewer* viewer = new RyxVizViewer(size[0], size[1], aspect, framing);
  scene_.Furnish(slot, *viewer, rng_);
  viewer->SetRedrawObserver([this](const RyxVizViewer& v) { CheckCamera(v, "a redraw"); });
  viewers_[slot] = viewer;
}

int Episode::SlotOf(const RyxVizViewer* viewer) const {
  for (int s = 0; s < 2; ++s)
    if (viewer != nullptr && viewers_[s] == viewer) return s;
  return -1;
}

void Episode::Log(const std::string& line) {
  log_.Add(depth_, prefix_ + line);
  prefix_.clear();
}

void Episode::Fail(const std::string& message) {
  if (failed_) return;
  failed_ = true;
  failure_ = message + "\n  (at operation #" + std::to_string(log_.Count() - 1) +
             ", virtual time " + std::to_string(app_ ? static_cast<long>(app_->NowMs()) : 0) +
             " ms, listener depth " + std::to_string(depth_) + ")";
  const std::string stack = CallStack();
  if (!stack.empty()) failure_ += "\n  library and host frames where it was seen:\n" + stack;
}

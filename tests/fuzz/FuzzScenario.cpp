// libFuzzer target: any bytes as a scenario file. The reader accepts them or refuses
// them with a one-line report; a small accepted scenario is then played for at most
// a minute of virtual time, and must give back every host object it took. A crash, a
// sanitizer report, a hang (-timeout) or a broken rule here is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "RyxHostDiagnostics.h"
#include "RyxOrvPlayController.h"
#include "run/TourRunner.h"
#include "scenario/ScenarioError.h"
#include "scenario/ScenarioReader.h"
#include "trace/TraceWriter.h"

namespace {

// Scenarios larger than this are read, not played: the run is what costs time.
constexpr std::size_t kMostRepsPlayed = 256;
constexpr std::size_t kMostActionsPlayed = 256;
constexpr std::int64_t kLongestRunMs = 60'000;

// Every trace line must be one line.
class CheckedTrace : public ryxtour::TraceSink {
 public:
  void Write(const std::string& line) override {
    if (line.find('\n') != std::string::npos || line.empty() || line.front() != '{') std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ryxtour::Scenario scenario;
  try {
    scenario = ryxtour::ReadScenarioText(text, "fuzz.json");
  } catch (const ryxtour::ScenarioError& e) {
    const std::string line = ryxtour::FormatScenarioError("fuzz.json", e);
    if (line.find('\n') != std::string::npos || line.rfind("fuzz.json: ", 0) != 0) std::abort();
    return 0;
  }
  if (scenario.reps.size() > kMostRepsPlayed || scenario.actions.size() > kMostActionsPlayed)
    return 0;
  if (scenario.untilMs < 0 || scenario.untilMs > kLongestRunMs) scenario.untilMs = kLongestRunMs;

  // The controller lives for the whole process: counted from after its making.
  if (RyxOrvPlayController::GetController() == nullptr) std::abort();
  const RyxLiveCounts before = RyxGetLiveCounts();
  CheckedTrace trace;
  std::string error;
  if (ryxtour::RunScenario(scenario, ryxtour::RunOptions{}, trace, nullptr, &error) != 0)
    std::abort();  // the host makes every rep and the controller exists: always runs
  if (RyxGetLiveCounts() != before) std::abort();  // a host object left behind
  return 0;
}

// Cost of a whole ryx-tour run (read, build, play, take down) on the scenes whose size
// lies in how often reps are listed or destroyed: one bag listing a part N times, one
// part under N bags, N reps destroyed one by one during a tour. Each fit must be
// linear: ten times the reps, at most about ten times the time.
#include <benchmark/benchmark.h>

#include <string>

#include "LargeScenarios.h"
#include "run/TourRunner.h"
#include "scenario/ScenarioReader.h"
#include "trace/TraceWriter.h"

namespace {

class NoTrace : public ryxtour::TraceSink {
 public:
  void Write(const std::string&) override {}
};

void RunShape(benchmark::State& state, std::string (*make)(int)) {
  const int n = static_cast<int>(state.range(0));
  const std::string text = make(n);
  for (auto _ : state) {
    const ryxtour::Scenario scenario = ryxtour::ReadScenarioText(text, "bench.json");
    NoTrace trace;
    std::string error;
    if (ryxtour::RunScenario(scenario, ryxtour::RunOptions{}, trace, nullptr, &error) != 0)
      state.SkipWithError(error.c_str());
  }
  state.SetComplexityN(n);
  state.SetLabel(std::to_string(text.size() / 1000) + " kB of scenario");
}

void BM_BagListingOnePartNTimes(benchmark::State& state) {
  RunShape(state, large::RepeatedChild);
}
void BM_OnePartUnderNBags(benchmark::State& state) {
  RunShape(state, large::SharedChild);
}
void BM_NRepsDestroyedOneByOne(benchmark::State& state) {
  RunShape(state, large::DestroyedOneByOne);
}

BENCHMARK(BM_BagListingOnePartNTimes)
    ->Arg(80'000)
    ->Arg(800'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_OnePartUnderNBags)
    ->Arg(40'000)
    ->Arg(400'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_NRepsDestroyedOneByOne)
    ->Arg(20'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();

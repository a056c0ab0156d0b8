// A console reporter that also prints, at the end of the run, each figure over its
// floor: for every benchmark named PREFIX... it finds the one named FLOOR... with the
// same remainder (arguments, capture name) and prints the ratio of their CPU times,
// the median when repetitions ran. So one run gives ours/floor at every size.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class FloorRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Pairs of (name prefix of ours, name prefix of its floor).
  explicit FloorRatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
      : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      std::string name = run.run_name.str();
      // A median replaces a single run's figure; single runs never replace a median.
      if (median || medians_.count(name) == 0) times_[name] = run.GetAdjustedCPUTime();
      if (median) medians_[name] = true;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const auto& [ours, floor] : pairs_) {
      for (const auto& [name, time] : times_) {
        if (name.compare(0, ours.size(), ours) != 0) continue;
        const std::string rest = name.substr(ours.size());
        // "BM_X" must not pair "BM_XFloor/..." with itself.
        if (!rest.empty() && rest[0] != '/') continue;
        const auto match = times_.find(floor + rest);
        if (match == times_.end() || match->second <= 0) continue;
        if (!header) {
          std::printf("\n%-48s %12s %12s %8s\n", "ours / floor", "ours", "floor", "ratio");
          header = true;
        }
        std::printf("%-48s %12.1f %12.1f %8.2f\n", name.c_str(), time, match->second,
                    time / match->second);
      }
    }
    std::fflush(stdout);
  }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::map<std::string, double> times_;  // CPU time per run name, in the run's unit
  std::map<std::string, bool> medians_;
};

// A main() that runs the benchmarks with FloorRatioReporter over `pairs`.
inline int RunWithFloorRatios(int argc, char** argv,
                              std::vector<std::pair<std::string, std::string>> pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FloorRatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

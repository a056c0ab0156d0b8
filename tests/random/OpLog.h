// The operation log of the running episode: one line per operation, indented by the
// depth of the listener that made it. A failing episode prints it with the command
// that replays it; so does a crash (a sanitizer report, a signal, an exception that
// escaped), through the hooks that InstallCrashReport sets up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class OpLog {
 public:
  // Starts the log of a new episode; `replay` is the command that replays it.
  void Begin(uint64_t seed, std::string replay, bool verbose);
  // Adds one operation line; `depth` is the listener nesting depth (0 top level).
  void Add(int depth, const std::string& line);
  // Appends to the last line (the result of the operation).
  void AppendToLast(const std::string& text);
  long Count() const { return static_cast<long>(lines_.size()); }
  uint64_t Seed() const { return seed_; }
  // Writes the log, the message and the replay command to stderr.
  void Report(const std::string& message) const;

  // The log a crash report prints (the running episode's).
  static OpLog* current;

 private:
  friend void WriteCrashReport(const char* what);
  uint64_t seed_ = 0;
  std::string replay_;
  bool verbose_ = false;
  std::vector<std::string> lines_;
};

// Makes crashes print the running episode's log and replay command: the sanitizers'
// death callback, fatal signals and std::terminate.
void InstallCrashReport();

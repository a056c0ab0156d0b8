// Runs the ryx-tour program as a person would, and keeps what it says.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"

extern char** environ;

namespace importtest {

struct ProgramResult {
  int status = -1;  // the exit status; -1 when it did not exit (a signal)
  std::string out, err;
  std::vector<std::string> ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }
};

// `PROGRAM ARGS...`, its standard output and error kept in files of the test's
// temporary folder.
inline ProgramResult RunProgram(const char* program, const std::vector<std::string>& args) {
  // Named after this process: tests run side by side.
  const std::string stem = ProcessTempPath("program");
  const std::string out = stem + ".out", err = stem + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  ProgramResult result;
  pid_t pid = 0;
  if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return result;
}

// `ryx-tour ARGS...`, as RunProgram.
inline ProgramResult RunRyxTour(const std::vector<std::string>& args) {
  return RunProgram(RYX_TOUR_PROGRAM, args);
}

// The folder of the package of test models (Debian's assimp-testmodels).
constexpr const char* kTestModels = "/usr/share/assimp/models/";

}  // namespace importtest

// The CAD models that Open CASCADE's own writers make for the tests (the program
// make_cad_samples, tests/import/cad/MakeCadSamples.cpp, says what each holds).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TestFiles.h"

namespace importtest {

// Writes the sample `args` (the program's arguments before the file) to a file of
// this process named `name`, and returns its path; "" when the program fails.
inline std::string MakeCadSample(const std::vector<std::string>& args, const std::string& name) {
  const std::string path = ProcessTempPath(name);
  std::vector<std::string> all = args;
  all.push_back(path);
  const ProgramResult result = RunProgram(RYX_CAD_SAMPLES_PROGRAM, all);
  EXPECT_EQ(result.status, 0) << result.err;
  return result.status == 0 ? path : "";
}

}  // namespace importtest

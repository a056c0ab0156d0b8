// Temporary paths of one test process: the suites' tests run side by side, each in a
// process of its own, so a fixed name in the shared temporary folder would be written
// by several at once.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

// ::testing::TempDir() + "ryx-<pid>-" + name.
inline std::string ProcessTempPath(const std::string& name) {
  return ::testing::TempDir() + "ryx-" + std::to_string(getpid()) + "-" + name;
}

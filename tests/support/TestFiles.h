// Small files the tests write and read back, under the test process's own temporary
// names (ProcessTemp.h).
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ProcessTemp.h"

// Replaces the file at `path` with `text`, byte for byte.
inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The whole file at `path`, or "" when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether anything (a file, a folder, …) is at `path`.
inline bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

/*
 * Sends a run's trace to a file or standard output through one stream that Open chooses; while
 * that stream is null, writes do nothing and Close succeeds.
 */
#include "TraceOutput.h"

#include <cerrno>
#include <cstring>

namespace ryxtour {

TraceOutput::~TraceOutput() {
  std::string ignored;
  Close(&ignored);
}

bool TraceOutput::Open(const std::string& path, std::string* error) {
  path_ = path;
  if (path.empty()) return true;
  if (path == "-") {
    out_ = stdout;
    return true;
  }
  out_ = std::fopen(path.c_str(), "wb");
  if (out_ == nullptr) {
    *error = "cannot write the trace to " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void TraceOutput::Write(const std::string& line) {
  if (out_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

void TraceOutput::WritePart(const std::string& part) {
  if (out_ == nullptr) return;
  std::fwrite(part.data(), 1, part.size(), out_);
}

bool TraceOutput::Close(std::string* error) {
  if (out_ == nullptr) return true;
  // The writes check no result: the stream's error flag keeps an earlier failure until here.
  bool ok = std::fflush(out_) == 0 && std::ferror(out_) == 0;
  // fclose stands first so that the file is closed even when ok is already false.
  if (out_ != stdout) ok = std::fclose(out_) == 0 && ok;
  // A later Close, such as the destructor's, then finds nothing to do.
  out_ = nullptr;
  if (!ok) *error = "cannot write the trace to " + (path_ == "-" ? "standard output" : path_);
  return ok;
}

}  // namespace ryxtour

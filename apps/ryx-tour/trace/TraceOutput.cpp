/*
 * Sends trace text to a C stream and keeps the first failure. Open picks the stream, Write and
 * WritePart feed it, and Close reports the outcome. Once Lost has filled error_, later writes
 * return at once; with no stream open they also do nothing.
 */
#include "trace/TraceOutput.h"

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
  if (out_ == nullptr || !error_.empty()) return;
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fputc('\n', out_);
  // The results of the two writes above need no check: a failure sets the stream's error flag,
  // which ferror still sees here.
  if (std::fflush(out_) != 0 || std::ferror(out_) != 0) Lost();
}

void TraceOutput::WritePart(const std::string& part) {
  if (out_ == nullptr || !error_.empty()) return;
  if (std::fwrite(part.data(), 1, part.size(), out_) != part.size()) Lost();
}

void TraceOutput::Lost() {
  error_ = "cannot write the trace to " + Name() + ": " +
           (errno != 0 ? std::strerror(errno) : "write error");
}

std::string TraceOutput::Name() const {
  return path_ == "-" ? "standard output" : path_;
}

bool TraceOutput::Close(std::string* error) {
  if (out_ == nullptr) {
    if (!error_.empty()) *error = error_;
    return error_.empty();
  }
  if (error_.empty() && (std::fflush(out_) != 0 || std::ferror(out_) != 0)) Lost();
  // Closing can fail too, and counts only if no earlier error is kept.
  if (out_ != stdout && std::fclose(out_) != 0 && error_.empty()) Lost();
  // A second Close, such as the destructor's, now just repeats the stored result.
  out_ = nullptr;
  if (!error_.empty()) *error = error_;
  return error_.empty();
}

}  // namespace ryxtour

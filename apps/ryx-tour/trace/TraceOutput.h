// Where a command writes its trace: a file opened before the tour plays, or standard
// output. Each line is written and flushed as the run makes it, so that the trace can
// be followed while the tour plays, and a run that fails leaves the lines it made.
#pragma once

#include <cstdio>
#include <string>

#include "trace/TraceSink.h"

namespace ryxtour {

class TraceOutput : public TraceSink {
 public:
  TraceOutput() = default;
  ~TraceOutput() override;  // closes the file
  TraceOutput(const TraceOutput&) = delete;
  TraceOutput& operator=(const TraceOutput&) = delete;

  // "-": standard output; empty: nowhere; else the file, created or emptied now. False,
  // with `error` set ("cannot write the trace to PATH: why"), when it cannot be opened.
  bool Open(const std::string& path, std::string* error);
  void Write(const std::string& line) override;
  // Written at once, without a line end: the summary of a large scene is never held
  // whole.
  void WritePart(const std::string& part) override;
  // Flushes and closes; false, with `error` set, when a line could not be written.
  bool Close(std::string* error);
  // A line could not be written (a closed pipe, a full disk): no more are, and the run
  // ends (TraceSink::Broken).
  bool Broken() const override { return !error_.empty(); }

 private:
  void Lost();  // records why the write that just failed did
  std::string Name() const;
  std::string path_;
  std::string error_;  // the first write error: "cannot write the trace to NAME: why"
  std::FILE* out_ = nullptr;  // owned unless it is stdout
};

}  // namespace ryxtour

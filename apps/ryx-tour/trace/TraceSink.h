// Where trace lines go: the interface the trace's writer (trace/TraceWriter.h) writes
// to, and that a file (trace/TraceOutput.h) or a test's collector implements.
#pragma once

#include <string>

namespace ryxtour {

// Where trace lines go, one call per line (without the line end).
//
// A line too long to hold whole in memory (the summary of a scene of a million reps)
// comes in parts: WritePart for each part but the last, then EndLine with the last. A
// sink that writes as it goes overrides WritePart to write the part at once; by default
// the parts are joined and the whole line reaches Write.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void Write(const std::string& line) = 0;
  // The start, or the next piece, of a line that the next EndLine ends.
  virtual void WritePart(const std::string& part) { pending_ += part; }
  // The sink can take no more lines (they cannot be written): the run ends.
  virtual bool Broken() const { return false; }
  // Ends the line begun by WritePart (or writes `last` as a whole line).
  void EndLine(const std::string& last) {
    if (pending_.empty()) return Write(last);
    std::string line;
    line.swap(pending_);
    Write(line + last);
  }

 private:
  std::string pending_;  // the parts the default WritePart keeps
};

}  // namespace ryxtour

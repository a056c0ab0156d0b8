// The progress line of a long import on a terminal: "FILE: reading 40%", then
// "FILE: converting 75%", rewritten in place and wiped when the import ends. The import
// runs in the reader's child process, whose standard error goes nowhere: the line goes
// to a descriptor of the terminal that the parent hands down (ImportOptions::progressFd),
// which the parent gives only when its standard error is a terminal.
#pragma once

#include <string>

namespace ryxtour {

class ImportProgress {
 public:
  // Writes to `fd` (not owned); shows nothing when it is negative.
  ImportProgress(std::string file, int fd);
  ~ImportProgress();
  ImportProgress(const ImportProgress&) = delete;
  ImportProgress& operator=(const ImportProgress&) = delete;

  // Whether anything is shown: worth counting work for.
  bool Shown() const { return fd_ >= 0; }
  // Starts the next stage ("reading", "converting") at 0%.
  void Stage(const char* what);
  // The stage is `fraction` done (0 to 1, held to them): the line is rewritten when the
  // whole percent changes, so that calling it per item costs a comparison.
  void Show(double fraction);
  // Wipes the line.
  void Done();

 private:
  void Put(const std::string& text) const;

  std::string file_;
  std::string stage_;
  int fd_;
  bool drawn_ = false;
  int percent_ = -1;  // last shown
};

}  // namespace ryxtour

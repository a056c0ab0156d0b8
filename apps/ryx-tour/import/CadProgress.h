// The progress line of a CAD import on a terminal: "FILE: reading 40%", then
// "FILE: meshing 75%", rewritten in place and wiped when the import ends. The import
// runs in the reader's child process, whose standard error goes nowhere: the line goes
// to a descriptor of the terminal that the parent hands down (ImportOptions). Open
// CASCADE's reader and mesher report into it through the ranges that Stage hands out;
// the mesher reports from its threads, which Open CASCADE serialises around Show.
#pragma once

#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressRange.hxx>

#include <string>

namespace ryxtour {

class CadProgress : public Message_ProgressIndicator {
 public:
  // Writes to `fd` (not owned); shows nothing when it is negative.
  CadProgress(std::string file, int fd);
  ~CadProgress() override;

  // Starts the next stage ("reading", "meshing"): the range to hand to Open CASCADE
  // for it, or an empty range (no reports) when nothing is shown.
  Message_ProgressRange Stage(const char* what);
  // Wipes the line.
  void Done();

 protected:
  void Show(const Message_ProgressScope& scope, const Standard_Boolean force) override;

 private:
  void Put(const std::string& text) const;

  std::string file_;
  std::string stage_;
  int fd_;
  bool shown_;
  bool drawn_ = false;
  int percent_ = -1;  // last shown
};

}  // namespace ryxtour

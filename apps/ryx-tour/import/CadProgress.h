// The progress line of a CAD import (ImportProgress.h): "FILE: reading 40%", then
// "FILE: meshing 75%". Open CASCADE's reader and mesher report into it through the
// ranges that Stage hands out; the mesher reports from its threads, which Open CASCADE
// serialises around Show.
#pragma once

#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressRange.hxx>

#include <string>

#include "import/ImportProgress.h"

namespace ryxtour {

class CadProgress : public Message_ProgressIndicator {
 public:
  // Writes to `fd` (not owned); shows nothing when it is negative.
  CadProgress(std::string file, int fd);

  // Starts the next stage ("reading", "meshing"): the range to hand to Open CASCADE
  // for it, or an empty range (no reports) when nothing is shown.
  Message_ProgressRange Stage(const char* what);
  // Wipes the line.
  void Done();

 protected:
  void Show(const Message_ProgressScope& scope, const Standard_Boolean force) override;

 private:
  ImportProgress line_;
};

}  // namespace ryxtour

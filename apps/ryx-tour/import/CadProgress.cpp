/*
 * Passes Open CASCADE's progress on to a single text line, one stage at a time.
 */
#include "import/CadProgress.h"

#include <utility>

namespace ryxtour {

CadProgress::CadProgress(std::string file, int fd) : line_(std::move(file), fd) {}

Message_ProgressRange CadProgress::Stage(const char* what) {
  if (!line_.Shown()) return Message_ProgressRange();
  // Named before Start, which sets the position back to zero and itself calls Show.
  line_.Stage(what);
  return Start();
}

void CadProgress::Done() {
  line_.Done();
}

void CadProgress::Show(const Message_ProgressScope&, const Standard_Boolean) {
  line_.Show(GetPosition());
}

}  // namespace ryxtour

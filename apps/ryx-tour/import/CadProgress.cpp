#include "import/CadProgress.h"

#include <unistd.h>

#include <utility>

namespace ryxtour {

CadProgress::CadProgress(std::string file, int fd)
    : file_(std::move(file)), fd_(fd), shown_(fd >= 0) {}

CadProgress::~CadProgress() {
  Done();
}

Message_ProgressRange CadProgress::Stage(const char* what) {
  if (!shown_) return Message_ProgressRange();
  stage_ = what;
  percent_ = -1;
  Message_ProgressRange range = Start();
  Show(Message_ProgressScope(), Standard_True);
  return range;
}

void CadProgress::Done() {
  if (!drawn_) return;
  Put("\r\033[K");
  drawn_ = false;
}

void CadProgress::Show(const Message_ProgressScope&, const Standard_Boolean force) {
  if (!shown_ || stage_.empty()) return;
  const int percent = static_cast<int>(GetPosition() * 100);
  if (percent == percent_ && !force) return;
  percent_ = percent;
  Put("\r\033[K" + file_ + ": " + stage_ + " " + std::to_string(percent) + "%");
  drawn_ = true;
}

void CadProgress::Put(const std::string& text) const {
  // A terminal that takes less at once, or not at all, only shows less progress.
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd_, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace ryxtour

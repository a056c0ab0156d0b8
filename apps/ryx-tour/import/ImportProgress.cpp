/*
 * Keeps one terminal line redrawn in place: Stage names the work and forces a first draw, Show
 * redraws on a new whole percent, and Done, which the destructor also runs, erases what was drawn.
 */
#include "import/ImportProgress.h"

#include <unistd.h>

#include <utility>

namespace ryxtour {

ImportProgress::ImportProgress(std::string file, int fd) : file_(std::move(file)), fd_(fd) {}

ImportProgress::~ImportProgress() {
  Done();
}

void ImportProgress::Stage(const char* what) {
  if (!Shown()) return;
  stage_ = what;
  // No percent equals -1, so the Show(0) below draws even when the previous stage also stood at 0.
  percent_ = -1;
  Show(0);
}

void ImportProgress::Show(double fraction) {
  if (!Shown() || stage_.empty()) return;
  const double held = fraction > 0 ? (fraction < 1 ? fraction : 1) : 0;  // NaN: 0
  // Truncated, not rounded: 0.999 still shows 99%.
  const int percent = static_cast<int>(held * 100);
  if (percent == percent_) return;
  percent_ = percent;
  Put("\r\033[K" + file_ + ": " + stage_ + " " + std::to_string(percent) + "%");
  drawn_ = true;
}

void ImportProgress::Done() {
  if (!drawn_) return;
  Put("\r\033[K");
  drawn_ = false;
}

void ImportProgress::Put(const std::string& text) const {
  // A terminal that takes less at once, or not at all, only shows less progress.
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd_, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace ryxtour

/*
 * Follows one run of a tour through the RunObserver calls and prints it for a person: a header, a
 * line for each change of focus, a summary, and on a terminal a bar redrawn in place. The element
 * in focus is worked out from each notification and remembered, and both the lines and the bar
 * read that state. A line first wipes the bar, which is then drawn again below it. OnLayout has to
 * come before the notifications if the element is to be found from the position, and the duration
 * must be set before the tour starts to appear in the header.
 */
#include "output/DemoPrinter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "output/TextColumns.h"
#include "run/TourSteps.h"
#include "RyxOrvPlayController.h"
#include "scenario/PathText.h"

namespace ryxtour {
namespace {

constexpr int kBarWidth = 30;
constexpr int kNarrowestBar = 10;
constexpr double kBarRedrawMs = 100;  // on the wall clock, at most ten redraws a second

std::string Seconds(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%7.1f s", ms / 1000);
  return text;
}

class TourEndWatch : public RunObserver {
 public:
  // Only the first end counts: a looping tour may report more, and `endMs` is no longer negative
  // by then.
  void OnNotify(double ms, Notification n, const float*, const int*) override {
    if (n == Notification::ReplayDone && endMs < 0) endMs = ms;
  }
  double endMs = -1;
};

}  // namespace

double PlayedTourMs(const Scenario& scenario, const std::atomic<int>* interrupt) {
  RunOptions options;
  options.interrupt = interrupt;
  TourEndWatch watch;
  std::string error;
  // A run that works but never ends its tour also gives -1, the value `endMs` starts with.
  if (RunScenario(scenario, options, {&watch}, &error) != 0) return -1;
  return watch.endMs;
}

std::string ProgressLine(float pos, double ms, const std::string& label, int columns) {
  const int room = columns - 1;
  const float clamped = std::min(1.0f, std::max(0.0f, pos));
  char tail[48];
  std::snprintf(tail, sizeof tail, "] %3d%% %s", static_cast<int>(std::lround(clamped * 100)),
                Seconds(ms).c_str());
  // "  [" bar tail, then "  " and the label. The bar gives way to the label down to
  // kNarrowestBar columns, and below that only to the tail.
  const int fixed = 3 + Columns(tail);
  const int wanted = label.empty() ? 0 : 2 + Columns(label);
  // Half way at 12.3 s the tail takes 16 columns, so `fixed` is 19. With a label of 20 columns,
  // `wanted` is 22. In 60 columns `room` is 59 and the bar gets 59 - 19 - 22 = 18. In 40 columns
  // that sum is -2, so the bar stays at 10 and the label is cut to the 8 columns left.
  const int barWidth =
      std::max(std::min(room - fixed, kNarrowestBar), std::min(kBarWidth, room - fixed - wanted));
  // Negative when not even the brackets and the tail fit; the string lengths below would then wrap
  // round.
  if (barWidth < 0) return Cut("  [" + std::string(tail), room, false);
  // `clamped` lies in 0 to 1, so `filled` never exceeds the bar and the count of dots cannot go
  // below zero.
  const int filled = static_cast<int>(std::lround(clamped * barWidth));
  std::string line = "  [" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(barWidth - filled), '.') + tail;
  const int left = room - Columns(line) - 2;
  if (!label.empty() && left > 0) line += "  " + KeepEnd(label, left);
  return Cut(line, room, false);
}

bool PrintGivenBack(std::FILE* out, const Scene& scene, const RunTotals& totals) {
  // The smaller count bounds the index, should the scene and the record from before the tour
  // differ in length.
  const int reps = std::min(scene.RepCount(), static_cast<int>(totals.sceneBefore.size()));
  int changed = 0;
  for (int i = 0; i < reps; ++i)
    changed += scene.State(i) != totals.sceneBefore[static_cast<std::size_t>(i)];
  const bool live = totals.liveAfter == totals.liveBefore;
  if (changed == 0)
    std::fprintf(out, "Scene restored: all %d reps as before the tour.\n", scene.RepCount());
  else
    std::fprintf(out, "Scene NOT restored: %d of %d reps differ from before the tour.\n", changed,
                 scene.RepCount());
  std::fprintf(out, "Host objects: %s\n",
               live ? "as many live as before the tour." : "NOT as many live as before the tour.");
  return changed == 0 && live;
}

DemoPrinter::DemoPrinter(const Scenario& scenario, std::FILE* out, bool terminal, std::string title)
    : scenario_(scenario), out_(out), terminal_(terminal), title_(std::move(title)) {
  const TourDef& tour = scenario.tours[0];
  // Labels are taken only when there is one per path. Otherwise all are made from the paths, so
  // `labels_` has one entry per element either way.
  if (tour.labels.size() == tour.paths.size()) {
    labels_ = tour.labels;
  } else {
    for (const std::vector<int>& path : tour.paths)
      labels_.push_back(PathText(scenario, path));
  }
}

std::string DemoPrinter::Label(int element) const {
  // Covers -1, the value before any focus, and an index the controller reports beyond the labels.
  if (element >= 0 && element < static_cast<int>(labels_.size())) return labels_[element];
  return "focus " + std::to_string(element);
}

int DemoPrinter::ElementAt(Notification n, const float* pos, const int* focus) const {
  const TourDef& tour = scenario_.tours[0];
  const int elements = static_cast<int>(labels_.size());
  // The end of the tour keeps the last element. Leaving early without elements also protects the
  // remainder below from a division by zero.
  if (elements == 0 || n == Notification::ReplayDone) return element_;
  if (tour.highlight) {
    // FocusChanged comes once per element: with its index in the orbit tour, with the
    // index of the standard view (0) in the other.
    if (n != Notification::FocusChanged) return element_;
    if (tour.Orbit()) return focus != nullptr ? *focus : element_;
    // Counts the changes instead: from -1 the first gives 0, and with three elements the one after
    // 2 gives 0 again, as a looping tour needs.
    return (element_ + 1) % elements;
  }
  // No FocusChanged without highlighting: the element is read from the position and
  // the focus of each notification, the closing step (back to the start) left out.
  if (pos == nullptr || layout_ == nullptr) return element_;
  // With three elements of 4 s in a tour of 13 s, position 0.5 is 6.5 s and gives index 1.
  // Position 0.95 is 12.35 s, past the 12 s of the elements, so the last one stays in focus.
  const double seconds = std::max(0.0, double{*pos}) * layout_->TotalSeconds();
  const double each = layout_->ElementSeconds();
  if (each <= 0 || seconds >= elements * each) return element_;
  if (tour.Orbit()) return focus != nullptr ? *focus : element_;
  return std::min(elements - 1, static_cast<int>(seconds / each));
}

void DemoPrinter::OnTourStarting(const Scene& scene) {
  if (progressOnly_) return;
  const TourDef& tour = scenario_.tours[0];
  char duration[48] = "";
  if (tourMs_ >= 0) std::snprintf(duration, sizeof duration, ", %.1f s", tourMs_ / 1000);
  std::fprintf(out_, "%s: %s tour of %zu element%s%s%s%s\n", title_.c_str(),
               tour.Orbit() ? "orbit" : "standard-views", tour.paths.size(),
               tour.paths.size() == 1 ? "" : "s", tour.highlight ? ", highlighted" : "",
               tour.loop ? ", looping" : "", duration);
  std::fprintf(out_, "Scene: %d reps, %zu at the top level.\n", scene.RepCount(),
               scenario_.scene.size());
  for (std::size_t i = 0; i < labels_.size(); ++i)
    std::fprintf(out_, "  %2zu  %s\n", i + 1, labels_[i].c_str());
  Flush();
}

void DemoPrinter::OnTourStarted(double ms, long result) {
  // Only S_OK counts as a start; another success code would be reported as a refusal.
  started_ = result == S_OK;
  if (!started_) Line(Seconds(ms) + "  the tour did not start: the controller refused it");
}

void DemoPrinter::OnNotify(double ms, Notification n, const float* pos, const int* focus) {
  // A notification without a position leaves the bar where it was.
  if (pos != nullptr) pos_ = *pos;
  // The element in focus, whether or not the tour highlights (and so sends
  // FocusChanged): a line each time it changes.
  const int element = ElementAt(n, pos, focus);
  if (element != element_ && element >= 0) {
    // Stored before the bar is drawn, which takes its label from `element_`. Indices start at 0,
    // the printed number at 1.
    element_ = element;
    toured_.insert(element);
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "  focus %2d/%zu  ", element + 1, labels_.size());
    Line(Seconds(ms) + prefix + Label(element));
  }
  if (n == Notification::ReplayDone) Line(Seconds(ms) + "  tour ended");
  // Last, because Line wipes the bar.
  DrawBar(ms);
}

void DemoPrinter::OnFrame(double ms, const RyxVizViewer&) {
  // `lastBarMs_` starts far below zero, so the first frame draws at once.
  if (ms - lastBarMs_ >= kBarRedrawMs) DrawBar(ms);
}

void DemoPrinter::OnEnd(double, const Scene& scene, const RunTotals& totals) {
  // Before the early return, so that a run showing progress only does not leave its bar on the
  // terminal.
  ClearBar();
  Flush();
  if (progressOnly_) return;
  const std::size_t elements = scenario_.tours[0].paths.size();
  // Indices come from the controller, so only those that name a path are counted; a stray one
  // cannot make up for an element that was missed.
  std::size_t toured = 0;
  for (int e : toured_)
    toured += e >= 0 && static_cast<std::size_t>(e) < elements;
  const bool ended = totals.notifications[static_cast<int>(Notification::ReplayDone)] > 0;
  std::fprintf(out_, "Toured %zu of %zu element%s%s.\n", toured, elements, elements == 1 ? "" : "s",
               totals.endedAtUntil ? " (--until ended the tour)" : "");
  const bool givenBack = PrintGivenBack(out_, scene, totals);
  // A tour that --until ended toured what the user asked for.
  succeeded_ = started_ && ended && givenBack && (toured == elements || totals.endedAtUntil);
  Flush();
}

bool DemoPrinter::Stopping() const {
  // A failed write to another stream, or of the bar alone, does not stop the run.
  return !progressOnly_ && out_ == stdout && !writeError_.empty();
}

void DemoPrinter::Flush() {
  // ferror also catches a write that failed before this flush. The first reason is kept, as later
  // errors tend to follow from it.
  if (std::fflush(out_) == 0 && std::ferror(out_) == 0) return;
  if (writeError_.empty()) writeError_ = errno != 0 ? std::strerror(errno) : "write error";
}

void DemoPrinter::Line(const std::string& text) {
  if (progressOnly_) return;
  ClearBar();
  std::fprintf(out_, "%s\n", text.c_str());
  Flush();
}

void DemoPrinter::DrawBar(double ms) {
  if (!terminal_) return;
  lastBarMs_ = ms;
  const std::string line =
      ProgressLine(pos_, ms, element_ >= 0 ? Label(element_) : "", TerminalColumns(out_));
  // Returns to the first column and erases to the end of the line, so a shorter text leaves
  // nothing of the longer one behind. Without a newline the text could stay in the buffer, hence
  // the flush.
  std::fprintf(out_, "\r\x1b[K%s", line.c_str());
  Flush();
  barShown_ = true;
}

void DemoPrinter::ClearBar() {
  // Only DrawBar sets this, and only on a terminal, so a file or pipe never receives the escape
  // sequence.
  if (!barShown_) return;
  std::fprintf(out_, "\r\x1b[K");
  barShown_ = false;
}

}  // namespace ryxtour

/*
 * Turns the events of a run into readable lines, a progress bar on terminals and a closing
 * verdict. OnTourStarting takes a snapshot of the rep states, the notifications collect the focus
 * indices and the position, and OnEnd compares the two ends to set what Succeeded returns. Text
 * lines printed during the tour go through Line, which erases the bar first, and OnNotify draws it
 * again. The scenario is held by reference and must outlive the printer.
 */
#include "DemoPrinter.h"

#include <algorithm>
#include <cmath>

#include "RyxOrvPlayController.h"

namespace ryxtour {
namespace {

constexpr int kBarWidth = 30;
constexpr double kBarRedrawMs = 100;  // on the wall clock, at most ten redraws a second

std::string Seconds(double ms) {
  char text[32];
  // The fixed width lines up the times: 12345 ms gives "   12.3 s".
  std::snprintf(text, sizeof text, "%7.1f s", ms / 1000);
  return text;
}

// Seconds of a whole tour of `paths` elements, as the controller times it.
double TourSeconds(const TourDef& tour) {
  const double n = static_cast<double>(tour.paths.size());
  // Three paths in mode 1 give 3 * 9.1 + 3 = 30.3 s; two in another mode give 2 * 21 + 2 = 44 s.
  return tour.mode == 1 ? n * 9.1 + 3 : n * 21 + 2;
}

}  // namespace

DemoPrinter::DemoPrinter(const Scenario& scenario, std::FILE* out, bool terminal)
    : scenario_(scenario), out_(out), terminal_(terminal) {
  const TourDef& tour = scenario.tours[0];
  if (tour.mode == 1) {
    for (const std::vector<int>& path : tour.paths) {
      std::string label;
      // A path {4, -1} whose rep 4 is named "bolt" gets the label "bolt / -".
      for (int rep : path)
        label +=
            (label.empty() ? "" : " / ") + (rep < 0 ? std::string("-") : scenario.reps[rep].name);
      labels_.push_back(label);
    }
  } else {
    // Seven labels whatever the number of paths, so focus lines in this mode count out of seven.
    for (int view = 0; view < 7; ++view)
      labels_.push_back("standard view " + std::to_string(view));
  }
}

std::string DemoPrinter::Label(int focus) const {
  if (focus >= 0 && focus < static_cast<int>(labels_.size())) return labels_[focus];
  return "focus " + std::to_string(focus);
}

void DemoPrinter::OnTourStarting(const Scene& scene) {
  // Stored by rep index and taken before the tour can change a state; OnEnd compares index by
  // index.
  for (int i = 0; i < scene.RepCount(); ++i)
    before_.push_back(scene.State(i));
  const TourDef& tour = scenario_.tours[0];
  std::fprintf(out_, "ryx-tour demo: %s tour of %zu elements%s%s, %.1f s\n",
               tour.mode == 1 ? "orbit" : "standard-views", tour.paths.size(),
               tour.highlight ? ", highlighted" : "", tour.loop ? ", looping" : "",
               TourSeconds(tour));
  std::fprintf(out_, "Scene: %d reps, %zu at the top level.\n", scene.RepCount(),
               scenario_.scene.size());
  if (tour.mode == 1)
    for (std::size_t i = 0; i < labels_.size(); ++i)
      std::fprintf(out_, "  %2zu  %s\n", i + 1, labels_[i].c_str());
  std::fflush(out_);
}

void DemoPrinter::OnTourStarted(double ms, long result) {
  // A result other than S_OK also rules out success in OnEnd.
  started_ = result == S_OK;
  if (!started_) Line(Seconds(ms) + "  the tour did not start (PlayTour returned E_FAIL)");
}

void DemoPrinter::OnNotify(double ms, Notification n, const float* pos, const int* focus) {
  // A notification without a position leaves the last one standing, and the bar goes on showing
  // it.
  if (pos != nullptr) pos_ = *pos;
  if (n == Notification::FocusChanged && focus != nullptr) {
    focus_ = *focus;
    // A set, so an element that a looping tour focuses again counts once.
    focused_.insert(*focus);
    char prefix[32];
    // Focus counts from 0 and people from 1: focus 0 of seven labels prints as "focus  1/7".
    std::snprintf(prefix, sizeof prefix, "  focus %2d/%zu  ", *focus + 1, labels_.size());
    Line(Seconds(ms) + prefix + Label(*focus));
  } else if (n == Notification::ReplayDone) {
    Line(Seconds(ms) + "  tour ended (ReplayDone)");
  }
  // Line has erased the bar, so it is drawn again here without waiting for the redraw interval.
  DrawBar(ms);
}

void DemoPrinter::OnFrame(double ms) {
  // lastBarMs_ starts far in the past, so the first frame draws at once.
  if (ms - lastBarMs_ >= kBarRedrawMs) DrawBar(ms);
}

void DemoPrinter::OnEnd(double, const Scene& scene, const RunTotals& totals) {
  ClearBar();
  const std::size_t elements = scenario_.tours[0].paths.size();
  std::size_t toured = 0;
  // Indices outside the tour's paths add nothing, which keeps `toured` from exceeding `elements`.
  for (int f : focused_)
    toured += f >= 0 && static_cast<std::size_t>(f) < elements;
  int changed = 0;
  for (int i = 0; i < scene.RepCount() && i < static_cast<int>(before_.size()); ++i)
    changed += scene.State(i) != before_[i];
  const bool ended = totals.notifications[static_cast<int>(Notification::ReplayDone)] > 0;
  const bool live = totals.liveAfter == totals.liveBefore;
  if (scenario_.tours[0].mode == 1)
    std::fprintf(out_, "Toured %zu of %zu elements.\n", toured, elements);
  if (changed == 0)
    std::fprintf(out_, "Scene restored: all %d reps as before the tour.\n", scene.RepCount());
  else
    std::fprintf(out_, "Scene NOT restored: %d of %d reps differ from before the tour.\n", changed,
                 scene.RepCount());
  std::fprintf(out_, "Host objects: %s\n",
               live ? "as many live as before the tour." : "NOT as many live as before the tour.");
  // Focus coverage counts in mode 1 only: two of three elements toured is a failure there, while
  // other modes need just the start, the end and everything given back.
  succeeded_ = started_ && ended && changed == 0 && live &&
               (scenario_.tours[0].mode != 1 || toured == elements);
  std::fflush(out_);
}

void DemoPrinter::Line(const std::string& text) {
  ClearBar();
  std::fprintf(out_, "%s\n", text.c_str());
  std::fflush(out_);
}

void DemoPrinter::DrawBar(double ms) {
  if (!terminal_) return;
  lastBarMs_ = ms;
  // Clamping keeps `filled` within 0 to 30, so the unsigned count of dots below cannot wrap.
  // Position 0.25 gives 7.5, rounded to 8 marks and 22 dots, beside 25%.
  const float clamped = std::min(1.0f, std::max(0.0f, pos_));
  const int filled = static_cast<int>(std::lround(clamped * kBarWidth));
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  // Returns to the start of the line and erases it, with no line end, so the next draw overwrites
  // this one.
  std::fprintf(out_, "\r\x1b[K  [%s] %3d%% %s  %s", bar.c_str(),
               static_cast<int>(std::lround(clamped * 100)), Seconds(ms).c_str(),
               focus_ >= 0 ? Label(focus_).c_str() : "");
  std::fflush(out_);
  barShown_ = true;
}

void DemoPrinter::ClearBar() {
  // barShown_ is set only after the terminal test in DrawBar, so no escape codes reach a file.
  if (!barShown_) return;
  std::fprintf(out_, "\r\x1b[K");
  barShown_ = false;
}

}  // namespace ryxtour

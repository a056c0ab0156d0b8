#include "output/PictureOutput.h"

#include <unistd.h>

#include <cstdio>

#include "Commands.h"
#include "RyxOrvPlayController.h"
#include "output/TraceFormat.h"
#include "run/Scene.h"

namespace ryxtour {

bool ParseSize(const std::string& text, int* width, int* height) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  long values[2];
  const std::string parts[2] = {text.substr(0, x), text.substr(x + 1)};
  for (int i = 0; i < 2; ++i) {
    if (parts[i].size() > 9 || parts[i].find_first_not_of("0123456789") != std::string::npos)
      return false;
    values[i] = std::stol(parts[i]);
  }
  *width = static_cast<int>(values[0]);
  *height = static_cast<int>(values[1]);
  return true;
}

std::vector<std::string> ElementLabels(const Scenario& scenario) {
  // The controller takes each distinct path once, in the order of its first entry, and
  // counts its focus in them: so do the labels (null entries and repeats have none).
  std::vector<std::string> labels;
  const TourDef& tour = scenario.tours[0];
  for (std::size_t i = 0; i < tour.paths.size(); ++i)
    labels.push_back("#" + std::to_string(i + 1) + " " + PathText(scenario, tour.paths[i]));
  return labels;
}

std::unique_ptr<render::TourRecorder> OpenRecorder(PictureRequest request, const Scenario& scenario,
                                                   std::string* error) {
  if (!request.size.empty() &&
      !ParseSize(request.size, &request.options.width, &request.options.height)) {
    *error = "the picture size \"" + request.size + "\" is not WIDTHxHEIGHT (as in 640x480)";
    return nullptr;
  }
  std::vector<render::OutputSink> sinks;
  if (!request.videoPath.empty()) {
    const render::PictureOptions& o = request.options;
    // The size and rate first: the video's own checks come after them.
    std::string problem = render::CheckPictureOptions(o);
    if (problem.empty()) problem = CheckVideo(request.videoPath, o.width, o.height, request.quality);
    if (!problem.empty()) {
      *error = problem;
      return nullptr;
    }
    std::unique_ptr<VideoWriter> video =
        VideoWriter::Open(request.videoPath, o.width, o.height, o.fps, request.quality, error);
    if (video == nullptr) return nullptr;
    sinks.push_back(render::OutputSink{request.videoPath, std::move(video)});
  }
  std::FILE* progress = isatty(STDERR_FILENO) != 0 ? stderr : nullptr;
  return render::TourRecorder::Open(request.options, ElementLabels(scenario),
                                    scenario.tours[0].mode == 1, progress, error,
                                    std::move(sinks));
}

PictureObserver::PictureObserver(render::TourRecorder& recorder, const Scenario& scenario)
    : recorder_(recorder),
      labels_(ElementLabels(scenario)),
      orbitTour_(scenario.tours[0].mode == 1) {}

void PictureObserver::OnNotify(double, Notification, const float* pos, const int* focus) {
  if (pos != nullptr) {
    std::string label;
    if (focus != nullptr && orbitTour_ && *focus >= 0 && *focus < static_cast<int>(labels_.size()))
      label = labels_[*focus];
    recorder_.OnProgress(*pos, label);
  }
}

void PictureObserver::OnFrame(double ms, const RyxVizViewer& viewer) {
  if (!error_.empty() || scene_ == nullptr || scene_->Viewer() != &viewer) return;
  int focus = -1;
  RyxOrvPlayController* controller = RyxOrvPlayController::GetController();
  if (controller == nullptr || controller->GetFocus(focus) != S_OK) focus = -1;
  std::string error;
  if (!recorder_.OnFrame(viewer, ms, focus, &error)) error_ = error;
}

bool RunPictures::Open(const PictureRequest& request, const Scenario& scenario) {
  scenario_ = &scenario;
  if (!request.Any()) return true;
  std::string error;
  recorder_ = OpenRecorder(request, scenario, &error);
  if (recorder_ == nullptr) Say(error, kExitBadInput);
  return recorder_ != nullptr;
}

std::vector<RunObserver*> RunPictures::Observers(RunObserver* inner) {
  std::vector<RunObserver*> observers;
  if (inner != nullptr) observers.push_back(inner);
  if (recorder_ == nullptr) return observers;
  observer_ = std::make_unique<PictureObserver>(*recorder_, *scenario_);
  observers.push_back(observer_.get());
  return observers;
}

bool RunPictures::Finish() {
  if (recorder_ == nullptr) return true;
  std::string error = observer_ != nullptr ? observer_->Error() : std::string();
  if (error.empty() && recorder_->Finish(&error)) return true;
  Failed(error);
  return false;
}

std::vector<std::string> RunPictures::Written() const {
  return recorder_ != nullptr ? recorder_->Written() : std::vector<std::string>();
}

}  // namespace ryxtour

/*
 * Turns a picture request into an open recorder and feeds that recorder from a running tour.
 * RunPictures ties the two together: Open checks the request and makes the recorder, Observers
 * wraps it in a PictureObserver for the run, and Finish reports a failure or lets the recorder
 * write the rest, so they are called in that order. During the run the observer keeps the scene
 * and the latest step, and hands each frame on with the element, view and focus sphere it derives
 * from them. The element labels come from the scenario alone, before anything is drawn.
 */
#include "output/PictureOutput.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "import/NodeNames.h"
#include "run/Scene.h"
#include "RyxRep.h"
#include "scenario/PathText.h"

namespace ryxtour {

// Splits at the first x and leaves a second one to the digit check: "640x480x2" gives "480x2",
// which fails. A zero passes here. The two outputs are written only once both parts have parsed.
bool ParseSize(const std::string& text, int* width, int* height) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  long values[2];
  const std::string parts[2] = {text.substr(0, x), text.substr(x + 1)};
  for (int i = 0; i < 2; ++i) {
    // With nine digits at most the value stays within int (999999999 at the largest) and stol
    // cannot throw for range. Signs and spaces fail the digit test.
    if (parts[i].size() > 9 || parts[i].find_first_not_of("0123456789") != std::string::npos)
      return false;
    values[i] = std::stol(parts[i]);
  }
  *width = static_cast<int>(values[0]);
  *height = static_cast<int>(values[1]);
  return true;
}

namespace {

// A name the reader made up for a node the file leaves unnamed: "nodes[12]" (and
// "nodes[12]#2" among equal siblings).
bool MadeUp(const std::string& name) {
  const std::string head = "nodes[";
  if (name.compare(0, head.size(), head) != 0) return false;
  std::size_t i = head.size();
  const std::size_t digits = i;
  while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) != 0)
    ++i;
  // At least one digit and the closing bracket are required, so "nodes[]" and "nodes[12" count as
  // real names. So do "nodes[12]b" and "nodes[12]#", turned down by the tests that follow.
  if (i == digits || i >= name.size() || name[i] != ']') return false;
  ++i;
  if (i == name.size()) return true;
  if (name[i] != '#') return false;
  ++i;
  if (i == name.size()) return false;
  for (; i < name.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(name[i])) == 0) return false;
  return true;
}

// The names of `path`'s elements, from the top down ("-" for a null one).
std::vector<std::string> PathNames(const Scenario& scenario, const std::vector<int>& path) {
  const std::string text = PathText(scenario, path);
  const std::string separator = kPathSeparator;
  std::vector<std::string> names;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string::npos;
       from = at + separator.size())
    names.push_back(text.substr(from, at - from));
  // The piece after the last separator, or the whole text when there is none, so the result holds
  // at least one name.
  names.push_back(text.substr(from));
  return names;
}

}  // namespace

// Each path starts from its own name, then rounds add one ancestor to every path whose text is
// still shared. For A, bolt and B, bolt and C, nut, the first round finds bolt twice, the second
// has A and B in front of the bolts, and nut stays alone.
std::vector<std::string> ShortNames(const std::vector<std::vector<std::string>>& paths) {
  const std::size_t n = paths.size();
  // Per path, the indices of its names shown, and the next ancestor that may be added.
  std::vector<std::vector<std::size_t>> shown(n);
  // Signed, so that -1 can say no ancestor is left to add.
  std::vector<long> next(n);
  const auto realAbove = [&](std::size_t p, long from) {
    for (long k = from; k >= 0; --k)
      if (!MadeUp(paths[p][static_cast<std::size_t>(k)])) return k;
    return -1L;
  };
  for (std::size_t p = 0; p < n; ++p) {
    if (paths[p].empty()) {
      next[p] = -1;
      continue;
    }
    const std::size_t own = paths[p].size() - 1;
    shown[p] = {own};
    next[p] = realAbove(p, static_cast<long>(own) - 1);
    // A made-up own name gets its nearest real ancestor at once, even if no other path shares it;
    // without such an ancestor it stands alone.
    if (MadeUp(paths[p][own]) && next[p] >= 0) {
      shown[p].insert(shown[p].begin(), static_cast<std::size_t>(next[p]));
      next[p] = realAbove(p, next[p] - 1);
    }
  }
  const auto text = [&](std::size_t p) {
    std::string t;
    // Ancestors are inserted at the front, so the indices ascend and the text reads from the top
    // down, with gaps where made-up names were left out.
    for (std::size_t k : shown[p])
      t += (t.empty() ? "" : kPathSeparator) + paths[p][k];
    return t;
  };
  std::vector<std::string> names(n);
  // Ends because each growth moves some path's next closer to -1. Identical texts with no ancestor
  // left stay identical; the number ElementLabels puts in front still differs.
  for (bool grown = true; grown;) {
    grown = false;
    for (std::size_t p = 0; p < n; ++p)
      names[p] = text(p);
    std::map<std::string, std::vector<std::size_t>> same;
    for (std::size_t p = 0; p < n; ++p)
      same[names[p]].push_back(p);
    for (const auto& [name, members] : same) {
      if (members.size() < 2) continue;
      for (std::size_t p : members)
        if (next[p] >= 0) {
          shown[p].insert(shown[p].begin(), static_cast<std::size_t>(next[p]));
          next[p] = realAbove(p, next[p] - 1);
          grown = true;
        }
    }
  }
  return names;
}

std::vector<std::string> ElementLabels(const Scenario& scenario) {
  // The controller takes each distinct path once, in the order of its first entry, and
  // counts its focus in them: so do the labels (null entries and repeats have none).
  const TourDef& tour = scenario.tours[0];
  std::vector<std::vector<std::string>> paths;
  for (const std::vector<int>& path : tour.paths)
    paths.push_back(PathNames(scenario, path));
  const std::vector<std::string> names = ShortNames(paths);
  std::vector<std::string> labels;
  // Labels count from 1 but are indexed from 0: focus 0 finds the label that starts with "#1".
  for (std::size_t i = 0; i < names.size(); ++i)
    labels.push_back("#" + std::to_string(i + 1) + " " + names[i]);
  return labels;
}

namespace {

// The sheet's labels after the whole model's: one per element, or one per element and
// standard view.
std::vector<std::string> CellLabels(const Scenario& scenario, bool allViews) {
  std::vector<std::string> labels = ElementLabels(scenario);
  // An orbit tour keeps one cell per element even when all views are asked for. Otherwise the
  // views of one element stay together, before those of the next.
  if (!allViews || scenario.tours[0].Orbit()) return labels;
  std::vector<std::string> cells;
  for (const std::string& label : labels)
    for (int view = 0; view < kStandardViews; ++view)
      cells.push_back(label + ", " + StandardViewName(view));
  return cells;
}

}  // namespace

bool ElementSphere(const Scene& scene, const std::vector<int>& path, render::Sphere* sphere) {
  if (path.empty()) return false;
  // The whole path is checked first, so the code below can use its reps without a null test.
  for (int rep : path)
    if (rep < 0 || scene.Rep(rep) == nullptr) return false;
  const Ryx3DBoundingSphere& own = scene.Rep(path.back())->GetBoundingElement();
  if ((own.GetFlags() & 5) == 0) return false;
  // The leaf's sphere is in its parent's coordinates; the bags above place it.
  Ryx4x4Matrix placement;
  // Goes from the leaf's parent up to the top: a path of three visits k = 1, then 0, and a path of
  // one visits nothing.
  for (std::size_t k = path.size() - 1; k-- > 0;) {
    const Ryx3DRep* bag = scene.Rep(path[k]);
    // This test also guards the cast below: only a rep with a child list is read as a bag.
    if (bag->GetChildren() == nullptr) continue;
    Ryx4x4Matrix matrix;
    if (static_cast<const Ryx3DBagRep*>(bag)->ReadMatrix(matrix)) placement *= matrix;
  }
  const RyxMathPoint c = placement.Transform(own.GetCenter());
  sphere->center = {c.x, c.y, c.z};
  // The largest scale is used, so a radius of 2 under a largest scale of 3 becomes 6.
  sphere->radius = own.GetRadius() * placement.MaxScale();
  // The sphere has been filled in even when this is false, so callers may use it only after true.
  return std::isfinite(sphere->radius);
}

// The request is a copy because the parsed size is written into its options; the caller's own
// request keeps its values.
std::unique_ptr<render::TourRecorder> OpenRecorder(PictureRequest request, const Scenario& scenario,
                                                   std::string* error) {
  if (!request.size.empty() &&
      !ParseSize(request.size, &request.options.width, &request.options.height)) {
    *error = "the picture size \"" + request.size + "\" is not WIDTHxHEIGHT (as in 640x480)";
    return nullptr;
  }
  std::vector<render::OutputSink> sinks;
  // The encoder is opened before the recorder, which takes it over as one of its sinks.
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
  return render::TourRecorder::Open(request.options,
                                    CellLabels(scenario, request.options.sheetAllViews),
                                    scenario.tours[0].Orbit(), progress, error,
                                    std::move(sinks));
}

// Keeps references to the recorder and the scenario, so both must outlive the observer. The
// scenario needs at least one tour.
PictureObserver::PictureObserver(render::TourRecorder& recorder, const Scenario& scenario)
    : recorder_(recorder),
      scenario_(scenario),
      labels_(ElementLabels(scenario)),
      orbitTour_(scenario.tours[0].Orbit()) {}

// The scene is kept even without a viewer, since OnFrame compares against its viewer later. Only
// the first error is stored.
void PictureObserver::OnTourStarting(const Scene& scene) {
  scene_ = &scene;
  std::string error;
  if (scene.Viewer() != nullptr && error_.empty() &&
      !recorder_.OnTourStarting(*scene.Viewer(), &error))
    error_ = error;
}

// A notification without a position is ignored. The label stays empty outside orbit tours and when
// the focus is null or out of range.
void PictureObserver::OnNotify(double, Notification, const float* pos, const int* focus) {
  if (pos != nullptr) {
    std::string label;
    if (focus != nullptr && orbitTour_ && *focus >= 0 && *focus < static_cast<int>(labels_.size()))
      label = labels_[*focus];
    recorder_.OnProgress(*pos, label);
  }
}

// After the first error no more frames are passed on, and Finish reports that error.
void PictureObserver::OnFrame(double ms, const RyxVizViewer& viewer) {
  if (!error_.empty() || scene_ == nullptr || scene_->Viewer() != &viewer) return;
  // Where the tour stands: the step the runner says is running.
  render::TourMoment moment;
  // Before the first step there is no tour, and the moment goes out with its defaults.
  if (step_.tour != nullptr && step_.element >= 0) {
    moment.element = step_.element;
    moment.view = step_.view;
    // An orbit tour counts its element as framed while orbiting as well as holding; other tours
    // only while holding.
    moment.framed = orbitTour_ ? step_.kind == StepKind::Orbit || step_.kind == StepKind::Hold
                               : step_.kind == StepKind::Hold;
  }
  // Declared at this level because moment.focus may point to it, and it must still exist when the
  // recorder reads the moment below.
  render::Sphere sphere;
  if (moment.element >= 0 &&
      ElementSphere(*scene_, scenario_.tours[0].paths[static_cast<std::size_t>(moment.element)],
                 &sphere))
    moment.focus = &sphere;
  std::string error;
  if (!recorder_.OnFrame(viewer, ms, moment, &error)) error_ = error;
}

// Keeps the scenario's address for Observers, so the scenario must live until the run is over. A
// request without pictures succeeds and leaves the recorder null, which the other methods test
// for.
bool RunPictures::Open(const PictureRequest& request, const Scenario& scenario,
                       std::string* error) {
  scenario_ = &scenario;
  if (!request.Any()) return true;
  recorder_ = OpenRecorder(request, scenario, error);
  return recorder_ != nullptr;
}

std::vector<RunObserver*> RunPictures::Observers(RunObserver* inner) {
  std::vector<RunObserver*> observers;
  if (inner != nullptr) observers.push_back(inner);
  if (recorder_ == nullptr) return observers;
  // The observer belongs to this object. A second call replaces it, so pointers from an earlier
  // call must not be used after that.
  observer_ = std::make_unique<PictureObserver>(*recorder_, *scenario_);
  observers.push_back(observer_.get());
  return observers;
}

// An error met while drawing wins, and the recorder is then not finished. Otherwise the error is
// cleared first and the recorder's own result decides.
bool RunPictures::Finish(std::string* error) {
  if (recorder_ == nullptr) return true;
  *error = observer_ != nullptr ? observer_->Error() : std::string();
  return error->empty() && recorder_->Finish(error);
}

long RunPictures::FramesDrawn() const {
  return recorder_ != nullptr ? recorder_->FramesDrawn() : 0;
}

std::vector<std::string> RunPictures::Written() const {
  return recorder_ != nullptr ? recorder_->Written() : std::vector<std::string>();
}

}  // namespace ryxtour

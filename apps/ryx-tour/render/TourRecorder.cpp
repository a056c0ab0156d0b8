/*
 * Turns the frames of a playing tour into PNG files, encoder input and contact sheet cells. Open
 * checks the options and builds the pool, sheet and sinks; OnTourStarting fills the sheet's first
 * cell; OnFrame decides what each tour frame is needed for and submits it to the pool; Finish
 * drains the pool and closes the outputs. Deliver takes drawn pictures back in order and passes
 * them to the sheet and to Emit. Each Submit is paired with one entry in inFlight_, whose order
 * must match the pool's, since a picture is matched to its purpose by position alone.
 */
#include "render/TourRecorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "render/ContactSheet.h"
#include "render/FramePool.h"
#include "render/ImageFiles.h"
#include "render/QueuedSink.h"
#include "RyxVizViewer.h"

namespace ryxtour::render {
namespace {

constexpr int kBarWidth = 30;
constexpr int kSheetViews = 7;
constexpr double kBarRedrawSeconds = 0.1;

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why `path` cannot be written as a file, or empty. A file that did not exist is
// removed again after the probe.
std::string FileProblem(const std::string& what, const std::string& path) {
  if (IsDirectory(path)) return "cannot write " + what + " " + path + ": it is a directory";
  struct stat st {};
  const bool existed = stat(path.c_str(), &st) == 0;
  // Append mode tests for writing without truncating a file that is already there.
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (f == nullptr) return "cannot write " + what + " " + path + ": " + std::strerror(errno);
  std::fclose(f);
  if (!existed) std::remove(path.c_str());
  return "";
}

std::string DirectoryProblem(const std::string& path) {
  if (!IsDirectory(path)) {
    // mkdir makes the last component alone, so a missing parent is reported here, as is a path
    // that exists but is no directory.
    if (mkdir(path.c_str(), 0777) != 0)
      return "cannot make the frame directory " + path + ": " + std::strerror(errno);
    return "";
  }
  // Creating files in a directory takes both write and search permission.
  if (access(path.c_str(), W_OK | X_OK) != 0)
    return "cannot write frames into " + path + ": " + std::strerror(errno);
  return "";
}

// Index 7 in `out` gives `out/frame-00007.png`. Five digits are a minimum: frame 100000 gets six.
std::string FramePath(const std::string& dir, long index) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05ld.png", index);
  return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name;
}

// A steady clock, so that setting the system time does not stall the bar; just differences between
// two readings mean anything.
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string CheckPictureOptions(const PictureOptions& o) {
  if (o.width < 1 || o.height < 1 || o.width > kMaxPictureSide || o.height > kMaxPictureSide)
    return "the picture size " + std::to_string(o.width) + "x" + std::to_string(o.height) +
           " is out of range (each side 1 to " + std::to_string(kMaxPictureSide) + ")";
  // Written as a negated comparison so that NaN is refused too.
  if (!(o.fps > 0) || o.fps > kMaxFps)
    return "the frame rate must be above 0 and at most " + std::to_string(int(kMaxFps));
  if (!o.gifPath.empty()) {
    const std::string p = FileProblem("the animation", o.gifPath);
    if (!p.empty()) return p;
  }
  if (!o.sheetPath.empty()) {
    const std::string p = FileProblem("the contact sheet", o.sheetPath);
    if (!p.empty()) return p;
  }
  // Comes last, so that a missing directory is made just when the other options have passed.
  if (!o.pngDir.empty()) return DirectoryProblem(o.pngDir);
  return "";
}

struct TourRecorder::Gl {
  // Draws the frames, on one context or several side by side.
  std::unique_ptr<FramePool> pool;
  int capacity = 2;  // frames drawn ahead of the one handed on: 2 per context
  // The encoders and their files (the GIF's first when there is one).
  std::vector<std::unique_ptr<QueuedSink>> sinks;
  // Runs parallel to `sinks`: entry i is the file that sink i writes.
  std::vector<std::string> sinkPaths;
  std::unique_ptr<ContactSheet> sheet;
  RenderSettings settings;
};

std::unique_ptr<TourRecorder> TourRecorder::Open(const PictureOptions& options,
                                                 std::vector<std::string> labels, bool orbitTour,
                                                 std::FILE* progress, std::string* error,
                                                 std::vector<OutputSink> sinks) {
  const std::string problem = CheckPictureOptions(options);
  if (!problem.empty()) {
    *error = problem;
    return nullptr;
  }
  // The constructor is private, out of std::make_unique's reach.
  std::unique_ptr<TourRecorder> r(new TourRecorder());
  r->options_ = options;
  r->orbitTour_ = orbitTour;
  r->progress_ = progress;
  r->cellsPerElement_ = !orbitTour && options.sheetAllViews ? kSheetViews : 1;
  r->gl_ = std::make_unique<Gl>();
  Gl& g = *r->gl_;
  g.settings.edgesEverywhere = options.edges;
  const int contexts = options.contexts > 0 ? options.contexts : FramePool::DefaultContexts();
  // The pool comes before the GIF, so that a failing GL or a size beyond its limit ends Open
  // before the GIF is opened.
  g.pool = FramePool::Create(contexts, g.settings, error);
  if (g.pool == nullptr) return nullptr;
  g.capacity = 2 * g.pool->Contexts();
  if (options.width > g.pool->MaxSize() || options.height > g.pool->MaxSize()) {
    *error = "the picture size " + std::to_string(options.width) + "x" +
             std::to_string(options.height) + " is beyond what " + g.pool->RendererName() +
             " can draw (" + std::to_string(g.pool->MaxSize()) + " per side)";
    return nullptr;
  }
  if (!options.sheetPath.empty()) {
    std::vector<std::string> cells{"the whole model"};
    cells.insert(cells.end(), labels.begin(), labels.end());
    g.sheet = std::make_unique<ContactSheet>(std::move(cells));
  }
  if (!options.gifPath.empty()) {
    std::unique_ptr<GifWriter> gif = GifWriter::Open(options.gifPath, options.width,
                                                     options.height, options.fps, error,
                                                     options.gif);
    if (gif == nullptr) return nullptr;
    sinks.insert(sinks.begin(), OutputSink{options.gifPath, std::move(gif)});
  }
  for (OutputSink& sink : sinks) {
    g.sinks.push_back(std::make_unique<QueuedSink>(std::move(sink.sink)));
    g.sinkPaths.push_back(sink.path);
  }
  return r;
}

TourRecorder::~TourRecorder() {
  ClearBar();
  if (gl_ != nullptr) gl_->pool.reset();  // its workers joined
}

long TourRecorder::FramesDrawn() const {
  return gl_->pool->FramesDrawn();
}

// Waits for the picture at once with Deliver(0), so cell 0 is set before the tour moves on. Its
// copies are 0, so it goes to the sheet and not to the frame files.
bool TourRecorder::OnTourStarting(const RyxVizViewer& viewer, std::string* error) {
  Gl& g = *gl_;
  if (failed_ || finished_ || g.sheet == nullptr) return !failed_;
  g.pool->Submit(CaptureFrame(viewer, options_.width, options_.height, g.settings),
                 options_.width, options_.height);
  inFlight_.push_back(InFlight{0, 0});
  if (!Deliver(0, error)) failed_ = true;
  return !failed_;
}

bool TourRecorder::OnFrame(const RyxVizViewer& viewer, double ms, const TourMoment& moment,
                           std::string* error) {
  if (failed_ || finished_) return !failed_;
  Gl& g = *gl_;
  // How many output frames this tour frame stands for (none without frame outputs).
  long copies = 0;
  const bool frameFiles = !options_.pngDir.empty() || !g.sinks.empty();
  // Output frame j is due at j * 1000 / fps ms. At 15 fps these are 0, 66.7, 133.3, 200 and so on:
  // a tour frame at 34 ms gets no copy, one at 68 ms gets one, and if the next after 136 ms comes
  // at 340 ms, it stands for three (200, 266.7 and 333.3). The small tolerance absorbs rounding.
  while (nextOutput_ * 1000.0 / options_.fps <= ms + 1e-9) {
    ++nextOutput_;
    if (frameFiles) ++copies;
  }
  // Is this the framed view of an element (or view) the sheet has no frame of yet?
  int sheetCell = -1;
  if (g.sheet != nullptr) {
    const RyxMathPointf t = viewer.GetMain3DViewpoint().GetTarget();
    const bool atRest = hadTarget_ && t.x == lastTarget_[0] && t.y == lastTarget_[1] &&
                        t.z == lastTarget_[2];
    const int per = cellsPerElement_;
    // Cell 0 is the whole model. With seven views per element, element 2 in view 3 goes to 1 + 2 *
    // 7 + 3 = 18; with one cell each, element 2 goes to 3. A view of -1 must be refused below, as
    // it would land on the previous element's last cell.
    const int cell = 1 + moment.element * per + (per > 1 ? moment.view : 0);
    if (atRest && moment.framed && moment.element >= 0 && (per == 1 || moment.view >= 0) &&
        cell < g.sheet->CellCount() && !g.sheet->Has(cell) &&
        std::none_of(inFlight_.begin(), inFlight_.end(),
                     [cell](const InFlight& f) { return f.sheetCell == cell; }))
      sheetCell = cell;  // not taken yet, nor being read back
    // Updated before the early return below, so that rest is judged against the tour frame just
    // before, even one that was not drawn.
    lastTarget_[0] = t.x, lastTarget_[1] = t.y, lastTarget_[2] = t.z;
    hadTarget_ = true;
  }
  if (copies == 0 && sheetCell < 0) return true;

  // The frame is drawn while the tour goes on and the frames before it are handed on
  // (at most `capacity` frames drawn ahead), this one once drawn (or at the end).
  if (!Deliver(g.capacity - 1, error)) {
    failed_ = true;
    return false;
  }
  g.pool->Submit(
      CaptureFrame(viewer, options_.width, options_.height, g.settings, moment.focus),
      options_.width, options_.height);
  inFlight_.push_back(InFlight{copies, sheetCell});
  DrawBar();
  return true;
}

bool TourRecorder::Deliver(int keep, std::string* error) {
  Gl& g = *gl_;
  for (;;) {
    Image read;
    // Blocks while more than `keep` are pending; after that it takes what is already drawn and
    // stops at the first frame that is not.
    const FramePool::Taken taken = g.pool->TakeOldest(g.pool->Pending() > keep, &read, error);
    if (taken == FramePool::Taken::kFailed) return false;
    if (taken != FramePool::Taken::kFrame) return true;
    const InFlight frame = inFlight_.front();
    inFlight_.pop_front();
    auto image = std::make_shared<const Image>(std::move(read));
    // The sheet is served first, because Emit is given the picture by move.
    if (frame.sheetCell >= 0) g.sheet->Set(frame.sheetCell, *image);
    if (frame.copies > 0 && !Emit(std::move(image), frame.copies, error)) return false;
  }
}

// The PNGs are written here, one file per copy, while a sink gets the picture once with its count.
// With 3 frames written, 2 copies become frame-00003 and frame-00004.
bool TourRecorder::Emit(std::shared_ptr<const Image> image, long copies, std::string* error) {
  Gl& g = *gl_;
  if (!options_.pngDir.empty())
    for (long k = 0; k < copies; ++k) {
      const std::string path = FramePath(options_.pngDir, written_ + k);
      if (!WritePng(path, *image, error)) return false;
    }
  for (const auto& sink : g.sinks)
    if (!sink->Add(image, static_cast<int>(copies), error)) return false;
  // Advances after all outputs took the frame, since it also numbers the next PNG.
  written_ += copies;
  return true;
}

void TourRecorder::OnProgress(float pos, const std::string& focusLabel) {
  pos_ = pos;
  focusLabel_ = focusLabel;
  DrawBar();
}

bool TourRecorder::Finish(std::string* error) {
  if (finished_) return !failed_;
  // Set first, so that later frames are ignored and a second call does no work.
  finished_ = true;
  ClearBar();
  Gl& g = *gl_;
  if (!failed_ && !Deliver(0, error)) failed_ = true;
  if (failed_) {
    g.sinks.clear();  // abandoned: no incomplete file is left
    return false;
  }
  for (std::size_t i = 0; i < g.sinks.size(); ++i) {
    if (!g.sinks[i]->Close(error)) {
      g.sinks.clear();
      return false;
    }
    // Listed once its Close succeeds, so the report names completed files.
    files_.push_back(g.sinkPaths[i]);
  }
  g.sinks.clear();
  if (g.sheet != nullptr) {
    if (!WritePng(options_.sheetPath, g.sheet->Compose(), error)) return false;
    files_.push_back(options_.sheetPath);
  }
  if (!options_.pngDir.empty() && written_ > 0)
    files_.push_back(FramePath(options_.pngDir, 0) + " .. " +
                     FramePath(options_.pngDir, written_ - 1));
  return true;
}

void TourRecorder::DrawBar() {
  if (progress_ == nullptr) return;
  const double now = WallSeconds();
  if (now - lastBarClock_ < kBarRedrawSeconds) return;
  lastBarClock_ = now;
  // Keeps `filled` within 0 to 30, so the count of dots cannot go negative; a position of 0.5
  // gives 15 of each.
  const float clamped = std::min(1.0f, std::max(0.0f, pos_));
  const int filled = static_cast<int>(std::lround(clamped * kBarWidth));
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  // The frames count those the slowest encoder has taken.
  long done = written_;
  for (const auto& sink : gl_->sinks)
    done = std::min(done, sink->Done());
  // The carriage return and erase sequence clear the old line, so a shorter label leaves no
  // remains of a longer one.
  std::fprintf(progress_, "\r\x1b[K  rendering [%s] %3d%%  %ld frames  %s", bar.c_str(),
               static_cast<int>(std::lround(clamped * 100)), done, focusLabel_.c_str());
  std::fflush(progress_);
  barShown_ = true;
}

void TourRecorder::ClearBar() {
  // Finish and the destructor both come here; barShown_ keeps the second from erasing a line
  // printed since.
  if (progress_ == nullptr || !barShown_) return;
  std::fprintf(progress_, "\r\x1b[K");
  std::fflush(progress_);
  barShown_ = false;
}

}  // namespace ryxtour::render

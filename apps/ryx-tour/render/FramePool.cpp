#include "render/FramePool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "render/GlContext.h"

namespace ryxtour::render {
namespace {

constexpr int kMaxContexts = 4;
constexpr int kCoresPerContext = 4;

struct Job {
  long sequence = 0;
  FrameScene frame;
  int width = 0, height = 0;
};

struct Result {
  bool drawn = false;
  Image image;
  std::string error;
};

}  // namespace

struct FramePool::Shared {
  RenderSettings settings;
  mutable std::mutex mutex;
  std::condition_variable work;  // a job is queued, or the pool stops
  std::condition_variable done;  // a result is in, or a worker has started
  std::deque<Job> jobs;
  std::map<long, Result> results;  // drawn frames not taken yet, by sequence number
  long nextSequence = 0;           // of the next frame given
  long nextTaken = 0;              // of the oldest frame not taken
  bool stop = false;
  std::atomic<long> drawn{0};
  // Start-up: how many workers have reported, the first failure, what they can draw.
  int started = 0;
  std::string startError;
  int maxSize = 0;
  std::string rendererName;
  std::vector<std::thread> workers;

  void Publish(long sequence, Result result) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      results[sequence] = std::move(result);
    }
    done.notify_all();
  }

  // One worker: its context and renderer, made and destroyed on its own thread.
  void Work() {
    std::string error;
    std::unique_ptr<GlContext> context = GlContext::Create(&error);
    std::unique_ptr<Renderer> renderer;
    if (context != nullptr) renderer = Renderer::Create(settings, &error);
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++started;
      if (renderer == nullptr) {
        if (startError.empty()) startError = error;
      } else {
        maxSize = maxSize == 0 ? renderer->MaxSize() : std::min(maxSize, renderer->MaxSize());
        if (rendererName.empty()) rendererName = context->RendererName();
      }
    }
    done.notify_all();
    if (renderer != nullptr) Serve(*renderer);
    renderer.reset();  // its GL objects go while its context is current
    context.reset();
  }

  // Draws the jobs given until the pool stops, each frame read back while the next one
  // is drawn (when one is queued already).
  void Serve(Renderer& renderer) {
    std::deque<long> reading;  // frames whose read-back is pending, oldest first
    for (;;) {
      Job job;
      bool have = false;
      {
        std::unique_lock<std::mutex> lock(mutex);
        if (reading.empty()) work.wait(lock, [&] { return stop || !jobs.empty(); });
        if (stop) return;
        if (!jobs.empty()) {
          job = std::move(jobs.front());
          jobs.pop_front();
          have = true;
        }
      }
      if (!have) {  // nothing more to draw now: the pending frame is handed back
        TakeRead(renderer, reading);
        continue;
      }
      Result failure;
      if (!renderer.Draw(job.frame, job.width, job.height, &failure.error)) {
        Publish(job.sequence, std::move(failure));
        continue;
      }
      renderer.StartRead(nullptr);
      job.frame = FrameScene();  // its meshes and list are not needed any more
      drawn.fetch_add(1, std::memory_order_relaxed);
      reading.push_back(job.sequence);
      if (reading.size() > 1) TakeRead(renderer, reading);
    }
  }

  void TakeRead(Renderer& renderer, std::deque<long>& reading) {
    Result result;
    result.drawn = renderer.TakeRead(&result.image);
    if (!result.drawn) result.error = "the frame could not be read back";
    Publish(reading.front(), std::move(result));
    reading.pop_front();
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    work.notify_all();
    for (std::thread& t : workers)
      if (t.joinable()) t.join();
    workers.clear();
  }
};

std::unique_ptr<FramePool> FramePool::Create(int contexts, const RenderSettings& settings,
                                             std::string* error) {
  std::unique_ptr<FramePool> pool(new FramePool());
  pool->shared_ = std::make_unique<Shared>();
  Shared& s = *pool->shared_;
  s.settings = settings;
  const int count = std::max(1, contexts);
  for (int i = 0; i < count; ++i)
    s.workers.emplace_back([&s] { s.Work(); });
  std::string failure;
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    s.done.wait(lock, [&] { return s.started == count; });
    failure = s.startError;
  }
  if (!failure.empty()) {
    *error = failure;
    return nullptr;  // the destructor joins the workers
  }
  return pool;
}

FramePool::~FramePool() {
  shared_->Stop();
}

int FramePool::DefaultContexts() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int cores = 1;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    cores = CPU_COUNT(&set);
  else
    cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Two contexts already help on two cores: one bins its frame while the other's is
  // rasterised.
  return std::clamp((cores + kCoresPerContext - 1) / kCoresPerContext, std::min(cores, 2),
                    kMaxContexts);
}

int FramePool::Contexts() const {
  return static_cast<int>(shared_->workers.size());
}

int FramePool::MaxSize() const {
  return shared_->maxSize;
}

const std::string& FramePool::RendererName() const {
  return shared_->rendererName;
}

void FramePool::Submit(FrameScene frame, int width, int height) {
  Shared& s = *shared_;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.jobs.push_back(Job{s.nextSequence++, std::move(frame), width, height});
  }
  s.work.notify_one();
}

int FramePool::Pending() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return static_cast<int>(shared_->nextSequence - shared_->nextTaken);
}

FramePool::Taken FramePool::TakeOldest(bool wait, Image* image, std::string* error) {
  Shared& s = *shared_;
  std::unique_lock<std::mutex> lock(s.mutex);
  if (s.nextTaken == s.nextSequence) return Taken::kNone;
  const auto ready = [&] { return s.results.count(s.nextTaken) != 0; };
  if (!wait && !ready()) return Taken::kNotReady;
  s.done.wait(lock, ready);
  auto it = s.results.find(s.nextTaken);
  Result result = std::move(it->second);
  s.results.erase(it);
  ++s.nextTaken;
  if (!result.drawn) {
    *error = result.error;
    return Taken::kFailed;
  }
  *image = std::move(result.image);
  return Taken::kFrame;
}

long FramePool::FramesDrawn() const {
  return shared_->drawn.load(std::memory_order_relaxed);
}

}  // namespace ryxtour::render

// A frame sink run on a thread of its own: the caller hands frames over through a
// bounded queue and goes on drawing while they are encoded. A full queue makes the
// caller wait, so memory stays bounded whatever the encoder's speed.
//
// The thread is joined on every path: by Close, or by the destructor, which abandons
// the frames still queued (the inner sink is then destroyed unclosed, so its file is
// not kept).
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "render/FrameSink.h"

namespace ryxtour::render {

class QueuedSink {
 public:
  // Takes `sink` over and starts its thread; `capacity` frames at most wait.
  explicit QueuedSink(std::unique_ptr<FrameSink> sink, std::size_t capacity = 8);
  ~QueuedSink();
  QueuedSink(const QueuedSink&) = delete;
  QueuedSink& operator=(const QueuedSink&) = delete;

  // Queues `image` for `frames` frame times, waiting while the queue is full. The
  // image is shared, not copied: it must not change afterwards. False with `error`
  // once the sink has failed (later frames are dropped).
  bool Add(std::shared_ptr<const Image> image, int frames, std::string* error);
  // Waits for the queued frames, closes the sink and joins the thread. False with
  // `error` when any frame or the close failed.
  bool Close(std::string* error);
  // Frame times the sink has taken so far (for a progress bar; any thread).
  long Done() const { return done_.load(std::memory_order_relaxed); }

 private:
  struct Item {
    std::shared_ptr<const Image> image;
    int frames = 0;
  };
  void Run();
  void Stop(bool abandon);

  std::unique_ptr<FrameSink> sink_;  // used by the thread only until it is joined
  std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> queue_;  // under mutex_
  bool closing_ = false;    // under mutex_: no more frames come
  bool abandon_ = false;    // under mutex_: drop what is queued
  bool failed_ = false;     // under mutex_
  std::string error_;       // under mutex_: the first failure
  std::atomic<long> done_{0};
  std::thread thread_;
};

}  // namespace ryxtour::render

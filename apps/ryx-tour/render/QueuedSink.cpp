/*
 * Feeds an inner frame sink from a worker thread through a bounded queue. Add puts frames in and
 * Run takes them out and encodes them; both sleep on one condition variable, so each change of
 * state wakes everyone. Close and the destructor both end the worker through Stop, the first
 * letting it drain the queue, the second not.
 */
#include "render/QueuedSink.h"

namespace ryxtour::render {

// A capacity of 0 becomes 1, since Add would otherwise wait for room that can never come.
QueuedSink::QueuedSink(std::unique_ptr<FrameSink> sink, std::size_t capacity)
    : sink_(std::move(sink)), capacity_(capacity < 1 ? 1 : capacity) {
  thread_ = std::thread([this] { Run(); });
}

QueuedSink::~QueuedSink() {
  Stop(true);
}

void QueuedSink::Stop(bool abandon) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    if (abandon) abandon_ = true;
  }
  changed_.notify_all();
  // The joinable test lets the destructor run Stop again after Close has already joined.
  if (thread_.joinable()) thread_.join();
}

bool QueuedSink::Add(std::shared_ptr<const Image> image, int frames, std::string* error) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return failed_ || closing_ || queue_.size() < capacity_; });
  if (failed_ || closing_) {
    *error = failed_ ? error_ : "a frame came after the output was closed";
    return false;
  }
  queue_.push_back(Item{std::move(image), frames});
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool QueuedSink::Close(std::string* error) {
  Stop(false);
  std::lock_guard<std::mutex> lock(mutex_);
  // The worker is joined by now, so sink_ can be used here. A second Close finds it null and
  // repeats the first result.
  if (!failed_ && sink_ != nullptr) {
    std::string closeError;
    if (!sink_->Close(&closeError)) {
      failed_ = true;
      error_ = closeError;
    }
  }
  sink_.reset();
  if (failed_) *error = error_;
  return !failed_;
}

void QueuedSink::Run() {
  for (;;) {
    Item item;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return abandon_ || closing_ || !queue_.empty(); });
      if (abandon_) {
        queue_.clear();
        return;
      }
      if (queue_.empty()) return;  // closing, and everything is written
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    // Announced before encoding, so a caller waiting in Add gets the freed place while this frame
    // is still being written.
    changed_.notify_all();
    std::string error;
    const bool ok = sink_->Add(*item.image, item.frames, &error);
    if (ok) {
      done_.fetch_add(item.frames, std::memory_order_relaxed);
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      failed_ = true;
      error_ = error;
    }
    changed_.notify_all();
    return;
  }
}

}  // namespace ryxtour::render

// The encoders' queue: frames reach the sink in order with their frame times, a
// sink's failure comes back to the caller (later frames refused, Close false, the sink
// never closed), and a queue dropped unclosed, with frames still waiting, joins its
// thread and leaves the sink unclosed (its file discarded).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "render/QueuedSink.h"

namespace {

using ryxtour::render::FrameSink;
using ryxtour::render::Image;
using ryxtour::render::QueuedSink;

// What the sink saw, kept by the test (the sink is owned by the queue).
struct Log {
  std::vector<int> widths;  // each frame's picture, told apart by width
  std::vector<int> frames;  // and its frame times
  std::atomic<int> closes{0};
  std::atomic<bool> destroyed{false};
};

class FakeSink : public FrameSink {
 public:
  FakeSink(Log& log, int failAt, int delayMs) : log_(log), failAt_(failAt), delayMs_(delayMs) {}
  ~FakeSink() override { log_.destroyed = true; }
  bool Add(const Image& image, int frames, std::string* error) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
    if (static_cast<int>(log_.widths.size()) == failAt_) {
      *error = "disk full";
      return false;
    }
    log_.widths.push_back(image.width);
    log_.frames.push_back(frames);
    return true;
  }
  bool Close(std::string*) override {
    ++log_.closes;
    return true;
  }

 private:
  Log& log_;
  int failAt_;
  int delayMs_;
};

std::shared_ptr<const Image> Picture(int width) {
  return std::make_shared<const Image>(width, 2);
}

TEST(QueuedSink, FramesArriveInOrderThenTheSinkIsClosedOnce) {
  Log log;
  QueuedSink queue(std::make_unique<FakeSink>(log, -1, 0), 2);
  std::string error;
  for (int i = 1; i <= 20; ++i)
    ASSERT_TRUE(queue.Add(Picture(i), i % 3, &error)) << error;
  ASSERT_TRUE(queue.Close(&error)) << error;
  ASSERT_EQ(log.widths.size(), 20u);
  long total = 0;
  for (int i = 1; i <= 20; ++i) {
    EXPECT_EQ(log.widths[i - 1], i);
    EXPECT_EQ(log.frames[i - 1], i % 3);
    total += i % 3;
  }
  EXPECT_EQ(queue.Done(), total);
  EXPECT_EQ(log.closes, 1);
  EXPECT_TRUE(log.destroyed);
  EXPECT_FALSE(queue.Add(Picture(1), 1, &error)) << "closed";
}

TEST(QueuedSink, AFailureComesBackAndTheSinkIsNeverClosed) {
  Log log;
  QueuedSink queue(std::make_unique<FakeSink>(log, 3, 1), 2);
  std::string error;
  bool refused = false;
  for (int i = 0; i < 50 && !refused; ++i)
    refused = !queue.Add(Picture(i + 1), 1, &error);
  EXPECT_TRUE(refused);
  EXPECT_EQ(error, "disk full");
  error.clear();
  EXPECT_FALSE(queue.Close(&error));
  EXPECT_EQ(error, "disk full");
  EXPECT_EQ(log.widths.size(), 3u);
  EXPECT_EQ(log.closes, 0);
}

TEST(QueuedSink, DroppedUnclosedItJoinsAndLeavesTheSinkUnclosed) {
  Log log;
  {
    QueuedSink queue(std::make_unique<FakeSink>(log, -1, 20), 4);
    std::string error;
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(queue.Add(Picture(i + 1), 1, &error));
  }
  EXPECT_TRUE(log.destroyed);
  EXPECT_EQ(log.closes, 0);
}

}  // namespace

// The running tour's timeline as a host reads it: each step's kind, element, view,
// seconds and positions, and the total, for both tours; refused without a tour.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TourFixture.h"

namespace {

using TimelineStep = RyxOrvPlayController::TimelineStep;

struct TimelineCase {
  const char* name;
  int mode;
  int paths;
  std::vector<float> visit;  // seconds of one element's steps, in order
  std::vector<int> kinds;    // their kinds
  int viewsPerPath;          // standard views per element; 0 in the orbit tour
  float closing;             // seconds of the move back
};

const TimelineCase kTimelineCases[] = {
    {"Orbit", RyxOrvPlayController::Orbit, 3, {3.0f, 6.0f, 0.1f}, {0, 1, 2}, 0, 3.0f},
    {"StandardViews",
     RyxOrvPlayController::StandardViews,
     2,
     {2.0f, 1.0f, 2.0f, 1.0f, 2.0f, 1.0f, 2.0f, 1.0f, 2.0f, 1.0f, 2.0f, 1.0f, 2.0f, 1.0f},
     {0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2},
     7,
     2.0f},
};

class Timeline : public TourFixture, public ::testing::WithParamInterface<TimelineCase> {
 protected:
  std::vector<TimelineStep> Read() {
    std::vector<TimelineStep> steps;
    int count = 0;
    float total = 0;
    if (controller->GetTimeline(count, total) != S_OK) return steps;
    for (int i = 0; i < count; ++i) {
      TimelineStep step{};
      EXPECT_EQ(controller->GetTimelineStep(i, step), S_OK) << i;
      steps.push_back(step);
    }
    return steps;
  }
};

TEST_P(Timeline, GivesEveryStepOfTheRunningTour) {
  const TimelineCase& c = GetParam();
  ASSERT_EQ(Start(c.paths, false, false, c.mode), S_OK);
  int count = 0;
  float total = 0;
  ASSERT_EQ(controller->GetTimeline(count, total), S_OK);
  const int perPath = static_cast<int>(c.visit.size());
  ASSERT_EQ(count, c.paths * perPath + 1);
  const std::vector<TimelineStep> steps = Read();
  double seconds = 0;
  float lastEnd = 0;
  for (int i = 0; i < count; ++i) {
    const TimelineStep& s = steps[static_cast<std::size_t>(i)];
    const bool closing = i == count - 1;
    const int within = i % perPath;
    EXPECT_EQ(s.duration, closing ? c.closing : c.visit[within]) << i;
    EXPECT_EQ(s.kind, closing ? 0 : c.kinds[within]) << i;
    EXPECT_EQ(s.element, closing ? -1 : i / perPath) << i;
    EXPECT_EQ(s.view, closing || c.viewsPerPath == 0 ? -1 : within / 2) << i;
    // Each step starts where the one before it ended, and its start in seconds is that
    // position of the total.
    EXPECT_EQ(s.startPos, lastEnd) << i;
    EXPECT_EQ(s.start, total * s.startPos) << i;
    EXPECT_GT(s.endPos, s.startPos) << i;
    lastEnd = s.endPos;
    seconds += s.duration;
  }
  EXPECT_NEAR(total, seconds, 1e-4);
  EXPECT_NEAR(lastEnd, 1.0f, 1e-6);
}

// What a host relies on: a seek to a step's start runs that step, and a seek to its
// end runs the next one.
TEST_P(Timeline, PositionsAreTheSeeksOfTheSteps) {
  const TimelineCase& c = GetParam();
  ASSERT_EQ(Start(c.paths, false, false, c.mode), S_OK);
  const std::vector<TimelineStep> steps = Read();
  ASSERT_FALSE(steps.empty());
  const auto focusOf = [&](const TimelineStep& s) {
    if (s.element < 0) return 0;
    return c.viewsPerPath == 0 ? s.element : s.view;
  };
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    int focus = -1;
    ASSERT_EQ(controller->SetPos(steps[i].startPos), S_OK) << i;
    ASSERT_EQ(controller->GetFocus(focus), S_OK);
    EXPECT_EQ(focus, focusOf(steps[i])) << i;
    EXPECT_EQ(Probe::currentStep(*controller), static_cast<int>(i));
    ASSERT_EQ(controller->SetPos(steps[i].endPos), S_OK) << i;
    EXPECT_EQ(Probe::currentStep(*controller), static_cast<int>(i + 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Tours, Timeline, ::testing::ValuesIn(kTimelineCases),
                         [](const auto& info) { return std::string(info.param.name); });

class NoTimeline : public TourFixture {};

// Without a running tour (before any, after End, a start refused) there is no
// timeline, and nothing is written; an index outside the table is refused too.
TEST_F(NoTimeline, WithoutARunningTourOrOutsideTheTable) {
  int count = 7;
  float total = 8;
  TimelineStep step{};
  step.duration = 9;
  EXPECT_EQ(controller->GetTimeline(count, total), E_FAIL);
  EXPECT_EQ(controller->GetTimelineStep(0, step), E_FAIL);
  ASSERT_EQ(Start(1, false, false, RyxOrvPlayController::Orbit), S_OK);
  ASSERT_EQ(controller->GetTimeline(count, total), S_OK);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(controller->GetTimelineStep(-1, step), E_FAIL);
  EXPECT_EQ(controller->GetTimelineStep(count, step), E_FAIL);
  EXPECT_EQ(step.duration, 9);
  ASSERT_EQ(controller->End(), S_OK);
  EXPECT_EQ(controller->GetTimeline(count, total), E_FAIL);
  EXPECT_EQ(controller->GetTimelineStep(0, step), E_FAIL);
  EXPECT_EQ(count, 4);
  list<RyxRepPath> nulls;
  nulls.Append(nullptr);
  EXPECT_EQ(controller->Play(&nulls, viewer.get(), 0, 0, RyxOrvPlayController::Orbit), E_FAIL);
  EXPECT_EQ(controller->GetTimeline(count, total), E_FAIL);
}

}  // namespace

// The runner's watch on a tour, driven by hand: which step starts after the end of a
// step's animation or a seek (and none once the runner has control again), the closing
// step followed by step 0 only in a looping tour, the layout a seek reads, and the
// scene's ghosting counted once at the start and given back at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "RyxApplication.h"
#include "RyxOrvPlayController.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"
#include "run/Scene.h"
#include "run/SceneSnapshot.h"
#include "run/TourWatch.h"
#include "scenario/ScenarioReader.h"

namespace {

using namespace ryxtour;

// What the watch tells.
class Told : public RunObserver {
 public:
  void OnStep(double, const TourStep& step) override { steps.push_back(step); }
  void OnSceneChange(double, SceneChange change, int reps) override {
    changes.push_back({change, reps});
  }
  std::vector<TourStep> steps;
  std::vector<std::pair<SceneChange, int>> changes;
};

// Two parts in a bag, and a third rep beside it; the tour's settings from `tour`.
std::string Scenario2(const std::string& tour) {
  return R"({"scene": [{"name": "asm", "kind": "bag", "children": [
               {"name": "a", "kind": "rep", "model": ["RyxIImmUITreeNode"],
                "sphere": {"center": [0, 0, 0], "radius": 1}},
               {"name": "b", "kind": "rep", "model": ["RyxIImmUITreeNode"],
                "sphere": {"center": [3, 0, 0], "radius": 1}}]},
               {"name": "c", "kind": "rep", "model": [],
                "sphere": {"center": [0, 5, 0], "radius": 1}}],
             "tour": {"paths": [["asm", "a"], ["asm", "b"]], )" +
         tour + "}}";
}

class Watch : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = RyxApplication::MainApplication();
    RyxApplication::SetMainApplication(&app_);
    controller_ = RyxOrvPlayController::GetController();
    ASSERT_NE(controller_, nullptr);
  }
  void TearDown() override {
    if (controller_ != nullptr) controller_->End();
    watch_.reset();
    scene_.reset();
    RyxApplication::SetMainApplication(previous_);
  }

  // Reads the scenario, builds its scene, and starts its tour under the watch.
  long Start(const std::string& tour) {
    scenario_ = ReadScenarioText(Scenario2(tour), "watch.json");
    scene_ = std::make_unique<Scene>(scenario_);
    before_ = SceneSnapshot(*scene_);
    watch_ = std::make_unique<TourWatch>(*scene_, *controller_, observers_, before_);
    // As the runner does: a redraw is a look, made inside the frame (before the
    // controller reports the frame's position).
    scene_->Viewer()->SetRedrawObserver([this](const RyxVizViewer&) { watch_->Look(5); });
    const TourDef& def = scenario_.tours[0];
    list<RyxRepPath> paths;
    for (const std::vector<int>& names : def.paths) {
      std::vector<Ryx3DRep*> reps;
      for (int rep : names)
        reps.push_back(scene_->Rep(rep));
      paths.Append(new RyxRepPath(reps));
    }
    watch_->TourStarting(def);
    const long result =
        controller_->Play(&paths, scene_->Viewer(), def.loop, def.highlight,
                          static_cast<RyxOrvPlayController::NavigationMode>(def.mode));
    watch_->TourStarted(0, result);
    return result;
  }
  int Steps() const {
    int count = 0;
    float total = 0;
    return controller_->GetTimeline(count, total) == S_OK ? count : 0;
  }
  float EndPos(int step) const {
    RyxOrvPlayController::TimelineStep s{};
    EXPECT_EQ(controller_->GetTimelineStep(step, s), S_OK);
    return s.endPos;
  }

  RyxApplication app_{RyxClockMode::Virtual};
  RyxApplication* previous_ = nullptr;
  RyxOrvPlayController* controller_ = nullptr;
  Scenario scenario_;
  std::unique_ptr<Scene> scene_;
  SceneSnapshot before_;
  Told told_;
  std::vector<RunObserver*> observers_{&told_};
  std::unique_ptr<TourWatch> watch_;
};

TEST_F(Watch, AStepEndStartsTheNextStepAtTheNextLookOnly) {
  ASSERT_EQ(Start(R"("mode": 1)"), S_OK);
  watch_->Look(1);
  EXPECT_TRUE(told_.steps.empty());  // nothing under way: no step told
  watch_->StepEnding();
  watch_->Look(2);
  watch_->Look(3);  // told once
  ASSERT_EQ(told_.steps.size(), 1u);
  EXPECT_EQ(told_.steps[0].index, 0);
  EXPECT_EQ(told_.steps[0].kind, StepKind::Move);
  EXPECT_EQ(told_.steps[0].element, 0);
  // A step end whose start does not come before the runner has control again starts
  // nothing.
  watch_->StepEnding();
  watch_->Settled();
  watch_->Look(4);
  EXPECT_EQ(told_.steps.size(), 1u);
}

TEST_F(Watch, ASeekStartsTheStepHoldingThePositionTheControllerStored) {
  ASSERT_EQ(Start(R"("mode": 0)"), S_OK);
  const int steps = Steps();
  ASSERT_EQ(steps, 2 * 14 + 1);
  // At a step's end position the next step runs; just below it, the step itself.
  for (int step : {0, 5, 13, steps - 2}) {
    watch_->Seeking();
    ASSERT_EQ(controller_->SetPos(EndPos(step)), S_OK);
    watch_->Look(10);
    ASSERT_FALSE(told_.steps.empty());
    EXPECT_EQ(told_.steps.back().index, step + 1);
    watch_->Seeking();
    ASSERT_EQ(controller_->SetPos(std::nextafter(EndPos(step), 0.0f)), S_OK);
    watch_->Look(11);
    EXPECT_EQ(told_.steps.back().index, step);
  }
  const TourStep last = told_.steps[told_.steps.size() - 2];
  EXPECT_EQ(last.index, steps - 1);
  EXPECT_EQ(last.kind, StepKind::Return);
  EXPECT_EQ(last.element, -1);
  EXPECT_EQ(last.view, -1);
  const TourStep view = told_.steps[2];  // step 6: element 0, third view's move
  EXPECT_EQ(view.index, 6);
  EXPECT_EQ(view.view, 3);
  EXPECT_EQ(view.kind, StepKind::Move);
}

struct ClosingCase {
  const char* name;
  const char* tour;
  int after;  // the step told after the closing step's end; -1: none
};
const ClosingCase kClosingCases[] = {
    {"EndsTheTour", R"("mode": 1)", -1},
    {"LoopsToStepZero", R"("mode": 1, "loop": true)", 0},
};

class Closing : public Watch, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(Closing, StepAfterTheClosingStep) {
  ASSERT_EQ(Start(GetParam().tour), S_OK);
  const int steps = Steps();
  watch_->Seeking();
  ASSERT_EQ(controller_->SetPos(std::nextafter(EndPos(steps - 1), 0.0f)), S_OK);
  watch_->Look(1);
  ASSERT_EQ(told_.steps.size(), 1u);
  EXPECT_EQ(told_.steps[0].index, steps - 1);
  watch_->StepEnding();
  watch_->Look(2);
  if (GetParam().after < 0) {
    EXPECT_EQ(told_.steps.size(), 1u);
  } else {
    ASSERT_EQ(told_.steps.size(), 2u);
    EXPECT_EQ(told_.steps[1].index, GetParam().after);
  }
}

INSTANTIATE_TEST_SUITE_P(Tours, Closing, ::testing::ValuesIn(kClosingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Watch, GhostingIsCountedOnceAndGivenBackAtTheEnd) {
  ASSERT_EQ(Start(R"("mode": 1, "highlight": true)"), S_OK);
  ASSERT_EQ(told_.changes.size(), 1u);
  EXPECT_EQ(told_.changes[0].first, SceneChange::Ghosted);
  const int ghosted = told_.changes[0].second;
  EXPECT_GT(ghosted, 0);
  watch_->Look(1);  // counted at the start only
  EXPECT_EQ(told_.changes.size(), 1u);
  ASSERT_EQ(controller_->End(), S_OK);
  watch_->TourEnded(2);
  ASSERT_EQ(told_.changes.size(), 2u);
  EXPECT_EQ(told_.changes[1].first, SceneChange::GivenBack);
  EXPECT_EQ(told_.changes[1].second, ghosted);
  // After the end no step starts.
  watch_->StepEnding();
  watch_->Look(3);
  EXPECT_TRUE(told_.steps.empty());
}

TEST_F(Watch, ATourWithoutHighlightChangesNothingAndARefusedStartHasNoSteps) {
  ASSERT_EQ(Start(R"("mode": 1)"), S_OK);
  EXPECT_TRUE(told_.changes.empty());
  ASSERT_EQ(controller_->End(), S_OK);
  watch_->TourEnded(1);
  EXPECT_TRUE(told_.changes.empty());
  // A start the controller refuses (no viewer): no steps, no ghosting, whatever comes.
  watch_->TourStarting(scenario_.tours[0]);
  list<RyxRepPath> none;
  watch_->TourStarted(2, controller_->Play(&none, nullptr, 0, 1, RyxOrvPlayController::Orbit));
  watch_->StepEnding();
  watch_->Seeking();
  watch_->Look(3);
  EXPECT_TRUE(told_.steps.empty());
  EXPECT_TRUE(told_.changes.empty());
}

// The layout the watch reads: the running tour's steps, the first step whose end lies
// after a position, and none without a tour.
TEST_F(Watch, LayoutFindsTheFirstStepEndingAfterAPosition) {
  ASSERT_EQ(Start(R"("mode": 1)"), S_OK);
  const TourLayout layout(scenario_.tours[0], *controller_);
  const int steps = layout.StepCount();
  ASSERT_EQ(steps, 2 * 3 + 1);
  const StepKind kinds[] = {StepKind::Move, StepKind::Orbit, StepKind::Hold};
  for (int i = 0; i < steps; ++i) {
    const TourStep step = layout.Step(i);
    EXPECT_EQ(step.kind, i + 1 == steps ? StepKind::Return : kinds[i % 3]) << i;
    EXPECT_EQ(step.element, i + 1 == steps ? -1 : i / 3) << i;
    EXPECT_EQ(step.view, -1) << i;
    EXPECT_EQ(layout.StepAt(EndPos(i)), i + 1 == steps ? -1 : i + 1) << i;
    EXPECT_EQ(layout.StepAt(std::nextafter(EndPos(i), 0.0f)), i) << i;
  }
  EXPECT_EQ(layout.StepAt(0.0f), 0);
  EXPECT_EQ(layout.StepAt(-1.0f), 0);
  EXPECT_EQ(layout.StepAt(2.0f), -1);
  EXPECT_EQ(layout.StepAt(std::numeric_limits<float>::quiet_NaN()), -1);
  EXPECT_DOUBLE_EQ(layout.ElementSeconds(), 3.0 + 6.0 + double{0.1f});
  ASSERT_EQ(controller_->End(), S_OK);
  EXPECT_EQ(layout.StepCount(), 0);
  EXPECT_EQ(layout.StepAt(0.0f), -1);
  EXPECT_EQ(layout.TotalSeconds(), 0.0);
  EXPECT_EQ(TourLayout().StepAt(0.0f), -1);
}

}  // namespace

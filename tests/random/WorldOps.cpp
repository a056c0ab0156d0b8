// What happens around the controller: the event loop runs, someone else announces the
// end of a viewpoint animation, a viewer or a rep is destroyed.
#include <algorithm>

#include "ControllerProbe.h"
#include "Episode.h"
#include "OpFormat.h"
#include "RyxVizViewer.h"

void Episode::OpRun(bool nested) {
  double ms = 0;
  double late = 0;
  if (nested) {
    ms = rng_.Between(0, 1500);
  } else {
    switch (rng_.Weighted({40, 40, 15, 5})) {
      case 0:
        ms = rng_.Between(0, 100);
        break;
      case 1:
        ms = rng_.Between(100, 3000);
        break;
      case 2:
        ms = rng_.Between(3000, 40000);
        break;
      default:  // a busy host: the next tick comes late
        late = rng_.Between(100, 10000);
        ms = rng_.Between(0, 100);
        break;
    }
  }
  std::string line = nested ? "RunEventLoop(" : "Run(";
  line += (late > 0 ? "late by " + Num(late) + " ms, then " : "") + Num(ms) +
          " ms) from t=" + Num(app_->NowMs());
  Log(line);
  const bool wasPaused = tourActive_ && paused_;
  const bool wasPlaying = tourActive_ && !paused_ && !nested && ms + late >= 100;
  RyxVizViewer* viewer = tourViewer_;
  const int redraws = viewer != nullptr ? viewer->GetRedrawCount() : 0;
  const long notices = notices_;
  const long starts = tourStarts_;
  // While the loop runs on a paused tour, a frame or a notification fails the episode
  // where it happens (CheckCamera, OnNotice), with the stack that led to it.
  if (wasPaused) ++pausedRuns_;
  Call("the event loop", [&] {
    if (late > 0) app_->AdvanceClock(late);
    app_->RunFor(ms);
    return S_OK;
  });
  if (wasPaused) --pausedRuns_;
  if (failed_) return;
  // No notification came, so no listener ran: the viewer is the one from before.
  const bool quietRun = notices_ == notices && tourStarts_ == starts;
  if (wasPaused && !quietRun)
    Fail("a paused tour sent notifications while the event loop ran" + TourState());
  else if (wasPaused && viewer != nullptr && viewer->GetRedrawCount() != redraws)
    Fail("a paused tour drew " + std::to_string(viewer->GetRedrawCount() - redraws) +
         " frames while the event loop ran" + TourState());
  else if (wasPlaying && quietRun && viewer != nullptr && viewer->GetRedrawCount() == redraws)
    Fail("a playing tour drew no frame in " + Num(ms + late) + " ms" + TourState());
}

void Episode::OpDispatch() {
  int slot = SlotOf(tourViewer_);
  if (slot < 0 || rng_.Percent(25)) slot = rng_.Below(2);
  Log("Dispatch(VIEWER_END_VIEWPOINT_ANIMATION on viewer " + std::to_string(slot) + ")");
  RyxVizViewer* viewer = viewers_[slot];
  Call("a dispatch of VIEWER_END_VIEWPOINT_ANIMATION", [&] {
    if (RyxCallbackManager* manager = viewer->GetCallbackManager())
      manager->DispatchCallbacks(RyxVizViewer::VIEWER_END_VIEWPOINT_ANIMATION(), nullptr, nullptr);
    return S_OK;
  });
}

void Episode::OpDestroyViewer() {
  int slot = SlotOf(tourViewer_);
  if (slot < 0 || rng_.Percent(30)) slot = rng_.Below(2);
  if (dying_[slot]) slot = 1 - slot;
  if (dying_[slot]) {
    Log("DestroyViewer: both viewers are being destroyed already");
    return;
  }
  Log("DestroyViewer(" + std::to_string(slot) + ") and make a new one");
  RyxVizViewer* viewer = viewers_[slot];
  const bool tourHere = tourActive_ && tourViewer_ == viewer;
  const long done = replayDones_;
  dying_[slot] = true;
  Call("the viewer's destruction", [&] {
    delete viewer;
    return S_OK;
  });
  dying_[slot] = false;
  // Compared before a new viewer can take the old one's address.
  const bool orphaned = tourActive_ && tourViewer_ == viewer;
  viewers_[slot] = nullptr;
  MakeViewer(slot);
  if (failed_) return;
  if (tourHere && replayDones_ == done)
    Fail("the tour's viewer was destroyed and no ReplayDone came");
  if (orphaned) {
    Fail("a tour runs on the destroyed viewer " + std::to_string(slot) +
         " (a listener started it while the viewer was being destroyed)" + TourState());
    tourViewer_ = nullptr;
  }
}

void Episode::OpDestroyRep() {
  ForgetDeletedPaths();
  std::vector<int> candidates;
  const std::vector<SceneNode>& nodes = scene_.Nodes();
  auto idOf = [&](const Ryx3DRep* rep) {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].alive && nodes[i].rep == rep) return static_cast<int>(i);
    return -1;
  };
  const int kind = rng_.Weighted({15, 25, 20, 20, 20, 8});
  if (kind == 5) return DestroyEveryRepOfAViewpoint();
  const char* what = "a rep";
  if (kind == 0 && controller_ != nullptr) {  // the leaf in focus
    const int id = idOf(Probe::focusRep(*controller_));
    if (id >= 0) candidates.push_back(id);
    what = "the leaf in focus";
  } else if (kind == 1 || kind == 2) {  // the leaf of a path of the tour, or a bag above it
    for (RyxRepPath* path : HeldPaths()) {
      const auto it = pathReps_.find(path);
      if (it == pathReps_.end() || it->second.empty()) continue;
      const std::vector<int>& ids = it->second;
      if (kind == 1 && nodes[static_cast<size_t>(ids.back())].alive)
        candidates.push_back(ids.back());
      if (kind == 2)
        for (size_t k = 0; k + 1 < ids.size(); ++k)
          if (nodes[static_cast<size_t>(ids[k])].alive) candidates.push_back(ids[k]);
    }
    what = kind == 1 ? "the leaf of a tour path" : "a bag above a tour leaf";
  } else if (kind == 3) {  // a top-level bag (ghosted when the tour highlights)
    for (int s = 0; s < 2; ++s)
      for (int id : scene_.TopLevel(s))
        if (nodes[static_cast<size_t>(id)].kind != NodeKind::Rep) candidates.push_back(id);
    what = "a top-level bag";
  }
  if (candidates.empty()) {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].alive) candidates.push_back(static_cast<int>(i));
    what = "a rep";
  }
  if (candidates.empty()) {
    Log("DestroyRep: no rep is left");
    return;
  }
  const int id = rng_.Pick(candidates);
  Log(std::string("DestroyRep(") + nodes[static_cast<size_t>(id)].name + ", " + what + ")");
  Call("DestroyRep", [&] {
    scene_.Destroy(id, expected_);
    return S_OK;
  });
  ++repsDestroyed_;
}

void Episode::DestroyEveryRepOfAViewpoint() {
  // A host closing its document destroys every rep its viewpoint lists, the tour's
  // focus bag among them, mostly on the tour's viewer.
  int slot = SlotOf(tourViewer_);
  if (slot < 0 || rng_.Percent(25)) slot = rng_.Below(2);
  const list<Ryx3DRep>& reps = viewers_[slot]->GetMain3DViewpoint().GetRepList();
  std::vector<Ryx3DRep*> listed;
  for (int i = 0; i < reps.Size(); ++i)
    if (std::find(listed.begin(), listed.end(), reps[i]) == listed.end()) listed.push_back(reps[i]);
  std::string names;
  const Ryx3DRep* focusBag = controller_ != nullptr ? Probe::focusBag(*controller_) : nullptr;
  for (Ryx3DRep* rep : listed)
    names += (names.empty() ? "" : " ") + (rep == focusBag ? "the focus bag" : scene_.NameOf(rep));
  Log("DestroyRep(every rep of viewer " + std::to_string(slot) + "'s viewpoint: " +
      (names.empty() ? "none" : names) + ")");
  Call("DestroyRep", [&] {
    const std::vector<SceneNode>& nodes = scene_.Nodes();
    for (Ryx3DRep* rep : listed) {
      int id = -1;
      for (size_t i = 0; i < nodes.size() && id < 0; ++i)
        if (nodes[i].alive && nodes[i].rep == rep) id = static_cast<int>(i);
      if (id >= 0) {
        scene_.Destroy(id, expected_);
        ++repsDestroyed_;
      } else {
        rep->DestroyRep();  // the controller's focus bag: it made it, and must cope
      }
    }
    return S_OK;
  });
}

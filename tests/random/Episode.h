// One episode of the random tester: a random scene, a fresh controller, a random
// sequence of operations on it (with listeners that call back into the controller),
// then the end of the tour and the checks that everything is as it was.
//
// The episode keeps its own expectation of the tour (running or not, paused or not,
// the shape of its step table, its viewer) from the documented behaviour and checks
// each result code against it, every position reported, every camera drawn, and at
// the end the scene, the host's live objects and its time-outs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OpClass.h"
#include "OpLog.h"
#include "Options.h"
#include "Random.h"
#include "RyxApplication.h"
#include "RyxHostDiagnostics.h"
#include "RyxOrvPlayController.h"
#include "SceneModel.h"
#include "TourShape.h"

// The live counts that differ, one per line.
std::string DescribeCounts(const RyxLiveCounts& actual, const RyxLiveCounts& expected);

class Episode {
 public:
  Episode(uint64_t seed, const Options& options, OpLog& log);
  ~Episode();
  Episode(const Episode&) = delete;
  Episode& operator=(const Episode&) = delete;

  // Runs the episode. False when a check failed; the failure and the operation log
  // have then been printed.
  bool Run();

  // What a call returns when an exception escaped from it.
  static constexpr long kEscaped = 0x7E5CA9ED;

 private:
  enum class Notice { PosChanged, FocusChanged, ReplayDone };

  // ---- the world
  void SetUp();
  void TearDown();
  void MakeViewer(int slot);
  int SlotOf(const RyxVizViewer* viewer) const;

  // ---- operations (Operations.cpp)
  void TopLevelOp();
  void DoOp(OpClass op);
  OpClass DrawOp(bool reaction);
  void OpStart();
  void OpPlay();
  void OpPause();
  void OpSetPos();
  void OpGetPos();
  void OpSetFocus();
  void OpGetFocus();
  void OpNextPrev(bool next);
  void OpEnd();
  void OpRun(bool nested);
  void OpDispatch();
  void OpDestroyViewer();
  void OpDestroyRep();
  void DestroyEveryRepOfAViewpoint();
  void OpAllocFailure();
  void OpArrayFailure();
  // An operation to run with an allocation failure armed: `preferred` (one that
  // allocates) more often than not.
  OpClass DrawWrappedOp(OpClass preferred);
  // Makes the next allocation of `kind` here, so that a failure the operation left
  // armed goes no further. True when that allocation worked: the failure had been used.
  static bool DrainAllocationFailure(RyxAllocKind kind);
  // Calls into the controller (or the host), failing the episode when an exception
  // escapes; then returns kEscaped.
  long Call(const char* what, const std::function<long()>& f);
  // Fails the episode when `result` is not `expected`.
  void Expect(const char* what, long result, long expected);
  // Logs the result of a call whose line was the last one when the log held `before`
  // lines: on that line, or on a line of its own when listeners logged in between.
  void Result(long before, const char* what, long result);
  // One operation line, at the listener depth, after the pending prefix.
  void Log(const std::string& line);
  // The expected tour and the controller's actual state, for failure messages.
  std::string TourState() const;

  // ---- paths (Paths.cpp)
  // A new random path through the scene, from viewer `slot`'s top-level reps or not.
  RyxRepPath* NewPath(int slot);
  // The paths the controller holds, in its order.
  std::vector<RyxRepPath*> HeldPaths() const;
  // Those of them whose reps are all alive (which may be handed again).
  std::vector<RyxRepPath*> HeldUsablePaths() const;
  // Forgets the paths the controller no longer holds (it deleted them).
  void ForgetDeletedPaths();
  std::string PathName(const RyxRepPath* path) const;

  // ---- listeners and checks (Checks.cpp)
  void Listen();
  void Unlisten();
  void OnNotice(Notice notice);
  void React(Notice notice);
  void CheckCamera(const RyxVizViewer& viewer, const char* when);
  void CheckBetweenOps();
  // GetPos's answer `r` (by `who`) against posReading_, which it settles when open.
  void CheckPosReading(const std::string& who, long r);
  void CheckAtEnd();
  void Fail(const std::string& message);

  Random rng_;
  const Options& options_;
  OpLog& log_;
  uint64_t seed_;

  // The world of the episode.
  std::unique_ptr<RyxApplication> app_;
  RyxVizViewer* viewers_[2] = {nullptr, nullptr};  // owned
  bool dying_[2] = {false, false};                 // being destroyed right now
  SceneModel scene_;
  SceneLook expected_;  // the scene as it must be after the tour
  RyxOrvPlayController* controller_ = nullptr;
  std::vector<int> subscriptions_;  // the listeners, on the controller's manager
  RyxLiveCounts countsBefore_;      // before anything of the episode was made
  RyxLiveCounts baseline_;          // once the world was set up, before the first operation
  int materialsAtStart_ = 0;
  int repsDestroyed_ = 0;

  // Where the episode is.
  int depth_ = 0;       // listener nesting depth
  std::string prefix_;  // put before the next log line (the notification, a failure)
  bool quiet_ = false;  // listeners check but do not react (the end of the episode)
  int pausedRuns_ = 0;  // event loops running on a paused tour (nothing may move)
  bool failed_ = false;
  std::string failure_;
  // While a host allocation failure is armed, a refusal that only the failure can
  // explain is held back here, and becomes the episode's failure if the allocation
  // turns out never to have been made.
  bool hostFailureArmed_ = false;
  std::string refusalToExplain_;

  // The tour as it must be.
  bool tourActive_ = false;
  bool paused_ = false;
  // What GetPos must answer. The controller documents a refusal before the first tour
  // start and the last position after one; a tour start refused for want of memory may
  // have got as far as the tour's length or not (which allocation fails first depends
  // on the build), so after such a refusal, with no tour started before, either answer
  // is right until GetPos shows which.
  enum class PosReading { Refused, Given, Either };
  PosReading posReading_ = PosReading::Refused;
  TourShape shape_;
  RyxVizViewer* tourViewer_ = nullptr;
  long tourStarts_ = 0;      // successful tour starts
  long tourGeneration_ = 0;  // changes with every tour start expected to succeed
  long replayDones_ = 0;
  long notices_ = 0;                                        // notifications of every kind
  std::map<const RyxRepPath*, std::vector<int>> pathReps_;  // node ids of each live path
  std::map<const RyxRepPath*, int> pathNumbers_;            // for the log
  int nextPathNumber_ = 0;
};

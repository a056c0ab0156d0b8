// The transport calls, each with the result the expected tour allows.
#include <climits>
#include <cmath>
#include <limits>

#include "Episode.h"
#include "OpFormat.h"

// Issues the transport calls and compares each result with the expected tour held in tourActive_,
// paused_ and shape_. The expected result is worked out before the call, because listeners running
// inside it may change that state. The getters also have their output checked, using start values
// that no valid answer could have. Play and Pause update paused_ before calling the controller, so
// anything running inside the call sees the new state.
void Episode::OpPlay() {
  Log("Play()");
  const long expected = tourActive_ ? S_OK : E_FAIL;
  if (tourActive_) paused_ = false;
  const long before = log_.Count();
  const long r = Call("Play()", [&] { return controller_->Play(); });
  Result(before, "Play", r);
  Expect("Play()", r, expected);
}

void Episode::OpPause() {
  // Now and then the host has no main application while the tour pauses, so that the
  // tick cannot be cancelled; a seek often follows once the application is back.
  const bool noApplication = rng_.Percent(10);
  Log(noApplication ? "Pause() with no main application" : "Pause()");
  const long expected = tourActive_ ? S_OK : E_FAIL;
  if (tourActive_) paused_ = true;
  const long before = log_.Count();
  // Pause sends nothing, so no listener runs while the application is away.
  if (noApplication) RyxApplication::SetMainApplication(nullptr);
  const long r = Call("Pause()", [&] { return controller_->Pause(); });
  // Restored straight after the call, so that the checks and the possible seek below run with the
  // application in place.
  if (noApplication) RyxApplication::SetMainApplication(app_.get());
  Result(before, "Pause", r);
  Expect("Pause()", r, expected);
  if (noApplication && !failed_ && rng_.Percent(60) && options_.classes(OpClass::SetPos))
    OpSetPos();
}

// Draws positions mainly around the points where FindStepByPos changes its answer, plus values
// that are not ordinary numbers.
void Episode::OpSetPos() {
  float pos = 0;
  const float last = shape_.LastEnd();
  switch (rng_.Weighted({40, 15, 8, 5, 8, 3, 4, 3, 3, 5})) {
    case 0:
      pos = rng_.Uniform(0.0f, last > 0 ? last : 1.0f);
      break;
    case 1: {  // a step's end, or just beside it
      // A step's end belongs to the next step. With one orbit path the ends are about 0.248,
      // 0.744, 0.752 and 1: seeking exactly to the first gives step 1, one float lower gives step
      // 0. At the last end no step is left.
      pos = shape_.endPos.empty() ? 0.5f : rng_.Pick(shape_.endPos);
      const int side = rng_.Below(3);
      if (side == 1) pos = std::nextafter(pos, -1.0f);
      if (side == 2) pos = std::nextafter(pos, 2.0f);
      break;
    }
    case 2:
      pos = last + rng_.Uniform(0.0f, 0.5f);
      break;
    case 3:
      // The ends are summed in single precision, so the last may not be exactly 1; whether this
      // seek succeeds is left to shape_.
      pos = 1.0f;
      break;
    case 4:
      pos = -rng_.Uniform(1e-6f, 1.0f);
      break;
    case 5:
      pos = -0.0f;
      break;
    case 6:
      pos = std::numeric_limits<float>::quiet_NaN();
      break;
    case 7:
      pos = std::numeric_limits<float>::infinity();
      break;
    case 8:
      pos = -std::numeric_limits<float>::infinity();
      break;
    default:
      pos = std::numeric_limits<float>::denorm_min() * static_cast<float>(rng_.Between(0, 3));
      break;
  }
  Log("SetPos(" + Num(pos) + ")");
  // NaN and plus infinity find no step and expect E_FAIL, while minus infinity finds step 0.
  const long expected = tourActive_ && shape_.FindStepByPos(pos) >= 0 ? S_OK : E_FAIL;
  const long before = log_.Count();
  const long r = Call("SetPos", [&] { return controller_->SetPos(pos); });
  Result(before, "SetPos", r);
  // A negative position lands in step 0; minus infinity may be refused as well, since no
  // time into the step corresponds to it.
  if (!(std::isinf(pos) && pos < 0 && r == E_FAIL))
    Expect(("SetPos(" + Num(pos) + ")").c_str(), r, expected);
}

void Episode::OpGetPos() {
  Log("GetPos()");
  // Lies outside [0, 1], so an S_OK that leaves pos unwritten fails the range check below. That
  // check is a negated "in range" test, which makes NaN fail too.
  float pos = -7;
  const long r = Call("GetPos", [&] { return controller_->GetPos(pos); });
  log_.AppendToLast(std::string(" -> ") + ResultName(r) + (r == S_OK ? " " + Num(pos) : ""));
  CheckPosReading("GetPos", r);
  if (!failed_ && r == S_OK && !(pos >= 0.0f && pos <= 1.0f))
    Fail("GetPos gave " + Num(pos) + ", outside [0, 1]");
}

void Episode::OpSetFocus() {
  int focus = rng_.Percent(92) ? rng_.Between(-3, 10) : (rng_.Percent(50) ? INT_MIN : INT_MAX);
  const int asked = focus;
  Log("SetFocus(" + std::to_string(focus) + ")");
  // Both limits apply: an orbit of 9 paths has steps with focus 7 and 8, yet these expect E_FAIL,
  // and an orbit of 2 paths accepts only 0 and 1.
  const bool found = tourActive_ && focus >= 0 && focus <= 6 && shape_.HasFocus(focus);
  const long before = log_.Count();
  const long r = Call("SetFocus", [&] { return controller_->SetFocus(focus); });
  Result(before, "SetFocus", r);
  Expect(("SetFocus(" + std::to_string(asked) + ")").c_str(), r, found ? S_OK : E_FAIL);
  if (focus != asked) Fail("SetFocus wrote to its argument");
}

void Episode::OpGetFocus() {
  Log("GetFocus()");
  int focus = -99;
  const long r = Call("GetFocus", [&] { return controller_->GetFocus(focus); });
  log_.AppendToLast(std::string(" -> ") + ResultName(r) +
                    (r == S_OK ? " " + std::to_string(focus) : ""));
  // With a tour, a refusal is accepted as well, provided focus keeps its start value.
  if (!tourActive_) Expect("GetFocus without a tour", r, E_FAIL);
  if (r == S_OK && (focus < 0 || focus > shape_.LastFocus()))
    Fail("GetFocus gave " + std::to_string(focus) + ", which no step of the tour has");
  if (r != S_OK && focus != -99) Fail("GetFocus refused but wrote to its argument");
}

void Episode::OpNextPrev(bool next) {
  const char* name = next ? "Next()" : "Prev()";
  Log(name);
  int focus = 0;
  long expected = E_FAIL;
  // The target is relative to the controller's current focus, so it is read first; if that fails,
  // E_FAIL remains the expectation.
  if (Call("GetFocus", [&] { return controller_->GetFocus(focus); }) == S_OK && tourActive_) {
    int target = next ? focus + 1 : focus - 1;
    // Wrapping spans 0 to 6 whatever the number of paths. In a looping orbit of 3 paths, Prev()
    // from 0 aims at 6, which has no step, so E_FAIL is expected.
    if (next && target > 6 && shape_.loop) target = 0;
    if (!next && target < 0 && shape_.loop) target = 6;
    if (target >= 0 && target <= 6 && shape_.HasFocus(target)) expected = S_OK;
  }
  const long before = log_.Count();
  const long r = Call(name, [&] { return next ? controller_->Next() : controller_->Prev(); });
  Result(before, name, r);
  Expect(name, r, expected);
}

void Episode::OpEnd() {
  Log("End()");
  // Copied because the ReplayDone sent during End() may change tourActive_ before the checks
  // below.
  const bool active = tourActive_;
  const long done = replayDones_;
  const long before = log_.Count();
  const long r = Call("End()", [&] { return controller_->End(); });
  Result(before, "End", r);
  Expect("End()", r, active ? S_OK : E_FAIL);
  if (failed_) return;
  if (active && replayDones_ == done) Fail("End() returned S_OK but sent no ReplayDone");
  if (!active && replayDones_ != done) Fail("End() without a tour sent ReplayDone");
}

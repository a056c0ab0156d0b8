// Turns in the GL for the offscreen contexts of a process. Mesa's llvmpipe (22.x) keeps
// one screen for every context of the process, and whenever a context samples a texture,
// blits, reads pixels or maps or fills a buffer it looks through the pending work of
// every context of the screen (their scenes) for that resource, under a lock of the
// screen's that the other contexts do not take while they add to their own work or
// start new work. Contexts drawing at once crashed it now and then that way (a scene
// walked while its context was changing it). So every GL call of the renderer and of
// the offscreen context is made during a turn:
//  - a shared turn for the calls that only add to the context's own work (plain draws,
//    clears, state, flushes): any number of contexts at once;
//  - an exclusive turn, alone, for the calls that look through the others' work (any
//    draw that samples a texture, blits, read-backs, buffer and texture uploads,
//    deleting objects), and to make or drop a context.
// Waiting for the GL to finish a frame needs no turn (Renderer::TakeRead waits outside
// one). A context alone in its process takes its turns at once.
//
// An exclusive turn asked for is served before any shared turn asked for after it, so
// that the contexts drawing at once cannot hold it off.
#pragma once

namespace ryxtour::render {

// A thread's turn, held until changed or released (or the object ends). Not shared
// between threads.
class GlTurn {
 public:
  GlTurn() = default;
  ~GlTurn() { Release(); }
  GlTurn(const GlTurn&) = delete;
  GlTurn& operator=(const GlTurn&) = delete;

  // Waits for a turn of that kind (nothing when this one holds it already; the turn
  // held is given up first when it is of the other kind).
  void Shared();
  void Exclusive();
  void Release();

 private:
  enum class Held { kNone, kShared, kExclusive };
  Held held_ = Held::kNone;
};

}  // namespace ryxtour::render

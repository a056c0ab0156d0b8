#include "render/PendingFile.h"

#include <limits.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ryxtour::render {
namespace {
std::atomic<unsigned> nextTemp{0};

// The temporary paths that RemoveAllNow may have to remove, each in a slot of its own
// whose state says who may touch its path: free (anyone may claim it), filling (its
// owner writes the path), armed (the path is complete: its owner may free it, a dying
// program may claim it), claimed (a dying program is unlinking it), removed (unlinked;
// its owner frees the slot). Going from one state to another is one compare-and-swap,
// so a signal handler on any thread never reads a path that is being written, and no
// owner reuses a path being read.
enum SlotState : int { kFree, kFilling, kArmed, kClaimed, kRemoved };
constexpr int kSlots = 32;  // files pending at once: a GIF, a video, a sheet, a frame
struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
Slot slots[kSlots];
static_assert(std::atomic<int>::is_always_lock_free, "the registry is read from signal handlers");

// The slot now holding `path`, or -1 when every slot is taken (or the path too long):
// the file is then written as safely, only not removed by RemoveAllNow.
int Register(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(kArmed);
    return i;
  }
  return -1;
}

void Unregister(int slot) {
  if (slot < 0) return;
  for (;;) {
    int state = slots[slot].state.load();
    if (state == kClaimed) {  // being unlinked by RemoveAllNow, on another thread
      sched_yield();
      continue;
    }
    if (slots[slot].state.compare_exchange_weak(state, kFree)) return;
  }
}

}  // namespace

PendingFile::PendingFile(std::string path) : path_(std::move(path)) {
  const std::size_t slash = path_.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  temp_ = dir + "." + name + "." + std::to_string(getpid()) + "-" +
          std::to_string(nextTemp.fetch_add(1)) + ".part";
  slot_ = Register(temp_);
}

PendingFile::~PendingFile() {
  Discard();
}

bool PendingFile::Commit(std::string* error) {
  if (done_) return true;
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    *error = "cannot write " + path_ + ": " + std::strerror(errno);
    Discard();
    return false;
  }
  done_ = true;
  Unregister(slot_);
  return true;
}

void PendingFile::Discard() {
  if (done_) return;
  std::remove(temp_.c_str());
  done_ = true;
  Unregister(slot_);
}

void PendingFile::RemoveAllNow() {
  for (Slot& slot : slots) {
    int expected = kArmed;
    if (!slot.state.compare_exchange_strong(expected, kClaimed)) continue;
    unlink(slot.path);
    slot.state.store(kRemoved);
  }
}

}  // namespace ryxtour::render

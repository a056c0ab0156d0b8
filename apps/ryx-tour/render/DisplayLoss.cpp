#include "render/DisplayLoss.h"

#include <X11/Xlib.h>

#include <atomic>

// GLFW's connection to the X server (as glfw3native.h declares it; its X11 part would
// also want the headers of extensions this file does not use).
extern "C" Display* glfwGetX11Display(void);

namespace ryxtour::render {
namespace {

std::atomic<bool> g_lost{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from Xlib's error handler");

int OnIoError(Display*) {
  g_lost = true;
  return 0;
}

// Returning, where the default calls exit(1), leaves the connection marked dead.
void OnIoExit(Display*, void*) {
  g_lost = true;
}

}  // namespace

void WatchDisplayLoss() {
  static bool installed = false;
  if (installed) return;
  Display* display = glfwGetX11Display();
  if (display == nullptr) return;
  XSetIOErrorHandler(OnIoError);
  XSetIOErrorExitHandler(display, OnIoExit, nullptr);
  installed = true;
}

bool DisplayWasLost() {
  return g_lost;
}

}  // namespace ryxtour::render

/*
 * Opens a GLFW window, queues its key presses and draws viewer frames into it. GLFW calls OnKey
 * from within glfwPollEvents, OnKey appends to the queue, and Poll hands the queue over. Show
 * captures the viewer, draws it with the renderer, copies the result to the window and swaps
 * buffers. Code that uses the renderer first makes this window's context current, because another
 * context may have taken its place.
 */
#include "LiveWindow.h"

#include <epoxy/gl.h>
// GLFW after epoxy, which provides the GL declarations.
#include <GLFW/glfw3.h>

namespace ryxtour::render {
namespace {

std::string g_glfwError;  // the last error GLFW reported

// The description belongs to GLFW and may not outlive the callback, so it is copied.
void OnGlfwError(int, const char* description) {
  g_glfwError = description != nullptr ? description : "unknown error";
}

// GLFW is initialised once and kept for the life of the process, as the EGL display
// is (GlContext.h): terminating it closes the display connection and unloads Mesa's
// driver, which loses memory of its own on the way out.
bool InitialiseOnce() {
  static bool ready = false;
  // Only success is remembered: after a failed glfwInit, the next Open tries again.
  if (!ready) ready = glfwInit() == GLFW_TRUE;
  return ready;
}

}  // namespace

std::unique_ptr<LiveWindow> LiveWindow::Open(int width, int height, const std::string& title,
                                             const RenderSettings& settings, std::string* error) {
  // GLFW allows this before glfwInit, and it has to come first for the reason of a failed
  // initialisation to be caught.
  glfwSetErrorCallback(OnGlfwError);
  g_glfwError.clear();
  if (!InitialiseOnce()) {
    *error = "cannot open a window: " + (g_glfwError.empty() ? "no display" : g_glfwError);
    return nullptr;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
  // Made before the window so that each later early return cleans up through the destructor, which
  // accepts a null window_.
  std::unique_ptr<LiveWindow> w(new LiveWindow());
  w->window_ = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
  if (w->window_ == nullptr) {
    *error = "cannot open a window with OpenGL 3.3 core: " + g_glfwError;
    return nullptr;
  }
  w->title_ = title;
  // OnKey is static and finds its object through this pointer. The object lives on the heap, so
  // moving the unique_ptr leaves the address valid.
  glfwSetWindowUserPointer(w->window_, w.get());
  glfwSetKeyCallback(w->window_, OnKey);
  glfwMakeContextCurrent(w->window_);
  // Applies to the current context, so it must follow glfwMakeContextCurrent. Buffer swaps then
  // wait for the screen's refresh.
  glfwSwapInterval(1);
  w->renderer_ = Renderer::Create(settings, error);
  if (w->renderer_ == nullptr) return nullptr;  // the destructor closes the window
  return w;
}

LiveWindow::~LiveWindow() {
  if (window_ == nullptr) return;
  glfwMakeContextCurrent(window_);
  // The renderer must go while its context is current and still exists; glfwDestroyWindow destroys
  // that context.
  renderer_.reset();
  glfwDestroyWindow(window_);
  glfwPollEvents();  // lets the window system take the window down now
}

void LiveWindow::OnKey(GLFWwindow* window, int key, int, int action, int) {
  // Repeats and releases are dropped, so holding the right arrow moves one step only.
  if (action != GLFW_PRESS) return;
  auto* self = static_cast<LiveWindow*>(glfwGetWindowUserPointer(window));
  if (self == nullptr) return;
  switch (key) {
    case GLFW_KEY_SPACE:
      self->keys_.push_back({TourKey::PlayPause});
      return;
    case GLFW_KEY_RIGHT:
      self->keys_.push_back({TourKey::Next});
      return;
    case GLFW_KEY_LEFT:
      self->keys_.push_back({TourKey::Prev});
      return;
    case GLFW_KEY_HOME:
      self->keys_.push_back({TourKey::Start});
      return;
    case GLFW_KEY_ESCAPE:
      self->keys_.push_back({TourKey::End});
      return;
    default:
      // The digit key codes are consecutive: key 3 gives focus 2.
      if (key >= GLFW_KEY_1 && key <= GLFW_KEY_7)
        self->keys_.push_back({TourKey::Focus, key - GLFW_KEY_1});
  }
}

std::vector<KeyPress> LiveWindow::Poll() {
  glfwPollEvents();
  std::vector<KeyPress> keys;
  // Swapping after the events are handled returns this call's presses too, and leaves the queue
  // empty.
  keys.swap(keys_);
  return keys;
}

bool LiveWindow::Closing() const {
  return glfwWindowShouldClose(window_) != 0;
}

void LiveWindow::Close() {
  // Only raises the flag that Closing reads; the window stays until the destructor runs.
  glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

void LiveWindow::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  glfwSetWindowTitle(window_, title.c_str());
}

bool LiveWindow::Show(const RyxVizViewer& viewer, std::string* error) {
  glfwMakeContextCurrent(window_);
  int width = 0, height = 0;
  // Pixels, not the screen units given to Open: at a display scale of 2, a window 800 wide can
  // have 1600 pixels.
  glfwGetFramebufferSize(window_, &width, &height);
  if (width <= 0 || height <= 0) return true;  // minimised
  const FrameScene frame = CaptureFrame(viewer, width, height, renderer_->Settings());
  if (!renderer_->Draw(frame, width, height, error)) return false;
  renderer_->Present(width, height);
  glfwSwapBuffers(window_);
  return true;
}

Image LiveWindow::LastFrame() const {
  glfwMakeContextCurrent(window_);
  return renderer_->Read();
}

}  // namespace ryxtour::render

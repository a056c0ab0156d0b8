/*
 * Runs the live window: input comes in through GLFW callbacks, frames go out through the renderer
 * and the overlay. The static callbacks find their LiveWindow by the window's user pointer and
 * only append to keys_ and moves_, which Poll and TakeMoves hand over and empty. Show draws a
 * frame, composes it with caption and help, swaps, and leaves a fence that the next Show tests
 * before drawing again. Once the display is lost, methods that would ask something of the window
 * system test for it first or answer with a default.
 */
#include "render/LiveWindow.h"

#include <epoxy/gl.h>
// GLFW after epoxy, which provides the GL declarations.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>

#include "render/DisplayLoss.h"
#include "RyxVizViewer.h"
#include "render/WindowOverlay.h"

namespace ryxtour::render {
namespace {

// Shared by the whole process, because GLFW's error callback carries no window or user pointer.
std::string g_glfwError;  // the last error GLFW reported

void OnGlfwError(int, const char* description) {
  g_glfwError = description != nullptr ? description : "unknown error";
}

// GLFW is initialised once and kept for the life of the process, as the EGL display
// is (GlContext.h): terminating it closes the display connection and unloads Mesa's
// driver, which loses memory of its own on the way out.
bool InitialiseOnce() {
  // A failed attempt leaves this false, so a later Open tries again; after a success GLFW is not
  // initialised a second time.
  static bool ready = false;
  if (!ready) {
    ready = glfwInit() == GLFW_TRUE;
    if (ready) WatchDisplayLoss();
  }
  return ready;
}

// What a window held on the GL side when the X server went away (see ~LiveWindow).
Renderer* g_abandonedRenderer = nullptr;
WindowOverlay* g_abandonedOverlay = nullptr;

constexpr int kCaptionScale = 2;
constexpr int kHelpScale = 2;
// Describes what OnKey, OnCharacter and OnButton accept; a key changed there must be changed here
// too.
const std::string kHelpLines[] = {
    "space      pause / play (after the end: again)",
    "right/left next / previous element",
    "Home       back to the start",
    "1 ... 7    that focus (element, or view)",
    "Esc        end the tour",
    "h or ?     this help",
    "mouse, paused or ended:",
    "  left drag         turn about the focus",
    "  right drag        move across",
    "  shift+left drag   move across",
    "  wheel             closer / farther",
    "play gives the tour its camera back",
};

}  // namespace

std::unique_ptr<LiveWindow> LiveWindow::Open(int width, int height, const std::string& title,
                                             const RenderSettings& settings, std::string* error) {
  // GLFW allows this before glfwInit, so the reason for a failed initialisation is caught as well.
  // The text is cleared so that an earlier error is not reported for this window.
  glfwSetErrorCallback(OnGlfwError);
  g_glfwError.clear();
  if (DisplayWasLost()) {
    *error = "cannot open a window: the X display went away";
    return nullptr;
  }
  if (!InitialiseOnce()) {
    *error = "cannot open a window: " + (g_glfwError.empty() ? "no display" : g_glfwError);
    return nullptr;
  }
  // Hints apply to windows created after them, so they come before glfwCreateWindow.
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
  // The constructor is private, so std::make_unique cannot be used. From here on an early return
  // runs the destructor, which copes with a window that is only partly set up.
  std::unique_ptr<LiveWindow> w(new LiveWindow());
  w->window_ = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
  if (w->window_ == nullptr) {
    *error = "cannot open a window with OpenGL 3.3 core: " + g_glfwError;
    return nullptr;
  }
  w->title_ = title;
  // The object lives on the heap, so this pointer stays valid when the unique_ptr is moved to the
  // caller.
  glfwSetWindowUserPointer(w->window_, w.get());
  glfwSetKeyCallback(w->window_, OnKey);
  glfwSetCharCallback(w->window_, OnCharacter);
  glfwSetMouseButtonCallback(w->window_, OnButton);
  glfwSetCursorPosCallback(w->window_, OnCursor);
  glfwSetScrollCallback(w->window_, OnScroll);
  glfwMakeContextCurrent(w->window_);
  // Acts on the current context, hence after glfwMakeContextCurrent; 1 makes each swap wait for
  // one refresh.
  glfwSwapInterval(1);
  w->renderer_ = Renderer::Create(settings, error);
  if (w->renderer_ == nullptr) return nullptr;  // the destructor closes the window
  w->overlay_ = WindowOverlay::Create(error);
  if (w->overlay_ == nullptr) return nullptr;
  return w;
}

LiveWindow::~LiveWindow() {
  // The window was never created, so neither were the context, renderer and overlay.
  if (window_ == nullptr) return;
  if (DisplayWasLost()) {
    // The connection is dead: no GL or window-system call can be made on it. What the
    // window holds on the GL side goes with the process, kept reachable so that a leak
    // check does not count it as lost.
    g_abandonedRenderer = renderer_.release();
    g_abandonedOverlay = overlay_.release();
    return;
  }
  // GL deletions act on the current context, which may be another window's. Fence, overlay and
  // renderer must go before glfwDestroyWindow, which destroys the context with the window.
  glfwMakeContextCurrent(window_);
  if (fence_ != nullptr) glDeleteSync(static_cast<GLsync>(fence_));
  overlay_.reset();
  renderer_.reset();
  glfwDestroyWindow(window_);
  glfwPollEvents();  // lets the window system take the window down now
}

void LiveWindow::OnKey(GLFWwindow* window, int key, int, int action, int) {
  // Key repeats and releases are ignored: a key held down counts once.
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
      // The digits have consecutive codes, so key 3 gives focus 2.
      if (key >= GLFW_KEY_1 && key <= GLFW_KEY_7)
        self->keys_.push_back({TourKey::Focus, key - GLFW_KEY_1});
  }
}

// h and ? by the character they type, whatever the keyboard's layout.
void LiveWindow::OnCharacter(GLFWwindow* window, unsigned codepoint) {
  auto* self = static_cast<LiveWindow*>(glfwGetWindowUserPointer(window));
  if (self == nullptr) return;
  if (codepoint == 'h' || codepoint == 'H' || codepoint == '?')
    self->keys_.push_back({TourKey::Help});
}

void LiveWindow::OnButton(GLFWwindow* window, int button, int action, int mods) {
  auto* self = static_cast<LiveWindow*>(glfwGetWindowUserPointer(window));
  if (self == nullptr) return;
  // Releasing any button ends the drag, whichever button began it.
  if (action == GLFW_RELEASE) {
    self->drag_ = -1;
    return;
  }
  // Right, middle, or left with shift pans; every other button press orbits. Shift is read at the
  // press only, so letting it go during the drag does not change the kind.
  const bool pan = button == GLFW_MOUSE_BUTTON_RIGHT || button == GLFW_MOUSE_BUTTON_MIDDLE ||
                   (button == GLFW_MOUSE_BUTTON_LEFT && (mods & GLFW_MOD_SHIFT) != 0);
  self->drag_ = pan ? MouseMove::Pan : MouseMove::Orbit;
  // The drag starts from where the cursor is now, so the first OnCursor measures from the press.
  if (!self->DisplayLost()) glfwGetCursorPos(window, &self->cursorX_, &self->cursorY_);
}

void LiveWindow::OnCursor(GLFWwindow* window, double x, double y) {
  auto* self = static_cast<LiveWindow*>(glfwGetWindowUserPointer(window));
  if (self == nullptr) return;
  // The position is followed even without a drag, but a move is recorded only while drag_ holds a
  // kind.
  const double dx = x - self->cursorX_, dy = y - self->cursorY_;
  self->cursorX_ = x;
  self->cursorY_ = y;
  if (self->drag_ >= 0) self->AddMove(static_cast<MouseMove::Kind>(self->drag_), dx, dy);
}

void LiveWindow::OnScroll(GLFWwindow* window, double, double dy) {
  auto* self = static_cast<LiveWindow*>(glfwGetWindowUserPointer(window));
  // The wheel's sideways axis is ignored; its vertical steps travel in dy.
  if (self != nullptr && dy != 0) self->AddMove(MouseMove::Zoom, 0, dy);
}

// Moves of one kind in a row add up: a burst of cursor events is one camera change.
void LiveWindow::AddMove(MouseMove::Kind kind, double dx, double dy) {
  // Two orbits of (3, 1) and (2, -4) become one of (5, -3). A zoom between them keeps them apart,
  // so the order of different gestures survives.
  if (!moves_.empty() && moves_.back().kind == kind) {
    moves_.back().dx += dx;
    moves_.back().dy += dy;
    return;
  }
  moves_.push_back({kind, dx, dy});
}

void LiveWindow::SimulateCursor(double x, double y) {
  OnCursor(window_, x, y);
}

void LiveWindow::SimulateButton(int button, bool press, bool shift) {
  // The cursor stays where SimulateCursor put it: no window-system query.
  const double x = cursorX_, y = cursorY_;
  // OnButton may store the real cursor's position, so the saved one is put back: after
  // SimulateCursor(10, 10) and a press, SimulateCursor(25, 10) is a move of 15 in x.
  OnButton(window_, button, press ? GLFW_PRESS : GLFW_RELEASE, shift ? GLFW_MOD_SHIFT : 0);
  cursorX_ = x;
  cursorY_ = y;
}

void LiveWindow::SimulateScroll(double steps) {
  OnScroll(window_, 0, steps);
}

void LiveWindow::SimulateCharacter(unsigned codepoint) {
  OnCharacter(window_, codepoint);
}

std::vector<KeyPress> LiveWindow::Poll() {
  // The callbacks run inside this call, so what they collect is already in keys_ when it is
  // swapped out below. Injected keys are still returned after the display is lost.
  if (!DisplayLost()) glfwPollEvents();
  std::vector<KeyPress> keys;
  keys.swap(keys_);
  return keys;
}

std::vector<MouseMove> LiveWindow::TakeMoves() {
  std::vector<MouseMove> moves;
  moves.swap(moves_);
  return moves;
}

// A lost display counts as closing, so a loop that tests only this also ends.
bool LiveWindow::Closing() const {
  return DisplayLost() || glfwWindowShouldClose(window_) != 0;
}

// Only sets the flag that Closing reads; the window itself stays until the destructor.
void LiveWindow::Close() {
  if (!DisplayLost()) glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

void LiveWindow::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  if (!DisplayLost()) glfwSetWindowTitle(window_, title.c_str());
}

void LiveWindow::SetCaption(const std::string& top, const std::string& bottom) {
  captionTop_ = top;
  captionBottom_ = bottom;
}

bool LiveWindow::DisplayLost() const {
  return DisplayWasLost();
}

// Asks the primary monitor, whichever one the window is on.
double LiveWindow::RefreshRate() const {
  GLFWmonitor* monitor = DisplayLost() ? nullptr : glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  return mode != nullptr && mode->refreshRate > 0 ? mode->refreshRate : 60;
}

int LiveWindow::Width() const {
  int width = 0, height = 0;
  // Framebuffer pixels, which can differ from the screen units given to Open. After a display loss
  // the size stays 0.
  if (!DisplayLost()) glfwGetFramebufferSize(window_, &width, &height);
  return width;
}

int LiveWindow::Height() const {
  int width = 0, height = 0;
  if (!DisplayLost()) glfwGetFramebufferSize(window_, &width, &height);
  return height;
}

// Draws onto the back buffer and does not swap, so that both Show and Screenshot can use it. The
// order matters: the frame first, then the caption, then the help on top.
void LiveWindow::Compose(int width, int height) const {
  renderer_->Present(width, height);
  if (!captionTop_.empty()) {
    const Image caption = CaptionImage(width, captionTop_, captionBottom_, kCaptionScale);
    // Flush with the bottom: a caption 40 high in a window 720 high starts at y = 680.
    overlay_->Draw(caption, 0, height - caption.height, width, height);
  }
  if (help_) {
    const Image box = TextBoxImage(kHelpLines, static_cast<int>(std::size(kHelpLines)), kHelpScale);
    // Centred across, with a third of the free height above: a box of 500 × 360 in 800 × 600
    // starts at (150, 80). A box larger than the window starts at 0, so its first lines stay
    // visible.
    overlay_->Draw(box, std::max(0, (width - box.width) / 2), std::max(0, (height - box.height) / 3),
                   width, height);
  }
}

bool LiveWindow::Show(const RyxVizViewer& viewer, const Sphere* focus, bool* shown,
                      std::string* error) {
  *shown = false;
  // True with *shown false means no frame but no error either: display lost, window minimised, or
  // the frame before unfinished.
  if (DisplayLost()) return true;
  glfwMakeContextCurrent(window_);
  int width = 0, height = 0;
  glfwGetFramebufferSize(window_, &width, &height);
  if (width <= 0 || height <= 0) return true;  // minimised
  // A timeout of 0 only asks and does not wait. On a skip the fence is kept, so the next call asks
  // about the same frame.
  if (fence_ != nullptr) {
    // The frame before is still being drawn: this one would only queue behind it.
    if (glClientWaitSync(static_cast<GLsync>(fence_), 0, 0) == GL_TIMEOUT_EXPIRED) {
      ++skipped_;
      return true;
    }
    glDeleteSync(static_cast<GLsync>(fence_));
    fence_ = nullptr;
  }
  const FrameScene frame = CaptureFrame(viewer, width, height, renderer_->Settings(), focus);
  shownCamera_ = viewer.GetMain3DViewpoint();
  if (!renderer_->Draw(frame, width, height, error)) return false;
  Compose(width, height);
  glfwSwapBuffers(window_);
  // Signals once the GL has carried out everything issued so far, this frame included.
  fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // Sends the fence to the GL. The wait above passes no flush flag, so an unsent fence might never
  // signal.
  glFlush();
  ++shown_;
  *shown = true;
  return true;
}

Image LiveWindow::LastFrame() const {
  glfwMakeContextCurrent(window_);
  return renderer_->Read();
}

Image LiveWindow::Screenshot() const {
  glfwMakeContextCurrent(window_);
  int width = 0, height = 0;
  glfwGetFramebufferSize(window_, &width, &height);
  Image image(std::max(0, width), std::max(0, height));
  if (width <= 0 || height <= 0) return image;
  // Composed again into the back buffer, read before any swap: what the window shows.
  Compose(width, height);
  // Framebuffer 0 is the window's own; its back buffer holds what Compose has just drawn.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> rows(image.rgba.size());
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // GL gives the bottom row first and Image keeps the top row first: with a height of 3, row 0 is
  // copied from row 2.
  for (int y = 0; y < height; ++y)
    std::copy_n(&rows[static_cast<std::size_t>(height - 1 - y) * stride], stride, image.At(0, y));
  return image;
}

}  // namespace ryxtour::render

// A window showing the viewer live: GLFW 3.3, an OpenGL 3.3 core context of the window
// system, the same renderer as offscreen (drawn into its multisampled framebuffer,
// then copied to the window), with a caption and a key help laid over it
// (WindowOverlay.h). Keys and mouse drags are collected for the caller to act on; the
// window never calls the tour itself.
//
// Frames: at most one is in flight. Show skips a frame while the one before is still
// being carried out by the GL (the caller shows the newest state at its next call),
// so frames are never queued behind each other; the swap waits for the display's
// refresh (RefreshRate).
//
// The X server going away (killed, or the connection lost) ends no program: Xlib's I/O
// error handler only records it and its exit handler returns, so that the connection
// is taken as dead, DisplayLost() turns true and the caller ends the tour; nothing is
// asked of the window system after that.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/Image.h"
#include "render/Renderer.h"
#include "RyxViewpoint.h"

class RyxVizViewer;
struct GLFWwindow;

namespace ryxtour::render {

class WindowOverlay;

// What a key asks of the tour.
enum class TourKey { PlayPause, Next, Prev, Start, Focus, End, Help };
struct KeyPress {
  TourKey key;
  int focus = 0;  // TourKey::Focus: the focus index, 0 to 6 (keys 1 to 7)
};

// A mouse gesture since the last Poll: left drag orbits, right or middle drag (or
// shift and left drag) pans, in pixels (y down); the wheel zooms, in steps (positive:
// closer).
struct MouseMove {
  enum Kind { Orbit, Pan, Zoom } kind;
  double dx = 0;
  double dy = 0;  // Zoom: the wheel's steps
};

class LiveWindow {
 public:
  // Opens a window of `width` × `height` (screen units). Null with `error` when there
  // is no display or no OpenGL 3.3 core context. The window system's connection, made
  // on the first call, is kept for the life of the process.
  static std::unique_ptr<LiveWindow> Open(int width, int height, const std::string& title,
                                          const RenderSettings& settings, std::string* error);
  ~LiveWindow();
  LiveWindow(const LiveWindow&) = delete;
  LiveWindow& operator=(const LiveWindow&) = delete;

  // Handles the window system's events; returns the keys pressed since the last call
  // (space: play/pause, right/left: next/previous, Home: back to the start, 1 to 7:
  // that focus, Esc: end the tour, h or ?: the help), and those injected. The mouse's
  // gestures wait in TakeMoves.
  std::vector<KeyPress> Poll();
  std::vector<MouseMove> TakeMoves();
  // As if the key were pressed (tests, scripts).
  void Inject(KeyPress key) { keys_.push_back(key); }
  // Tests: input as the window system delivers it, through the callbacks GLFW calls.
  void SimulateCursor(double x, double y);
  void SimulateButton(int button, bool press, bool shift = false);  // GLFW_MOUSE_BUTTON_*
  void SimulateScroll(double steps);
  void SimulateCharacter(unsigned codepoint);
  // The user closed the window (or Close was called).
  bool Closing() const;
  void Close();
  void SetTitle(const std::string& title);
  const std::string& Title() const { return title_; }
  // The caption's two lines, laid over the bottom of every frame; empty: none.
  void SetCaption(const std::string& top, const std::string& bottom);
  const std::string& Caption() const { return captionTop_; }
  // The key help laid over the frame, or not.
  void SetHelp(bool shown) { help_ = shown; }
  bool HelpShown() const { return help_; }
  // The X server went away: nothing is drawn or polled any more.
  bool DisplayLost() const;
  // The display's refresh rate in Hz (60 when the window system does not say).
  double RefreshRate() const;
  // The drawing size in pixels.
  int Width() const;
  int Height() const;

  // Draws what `viewer` shows at the window's size, the overlays on it, and shows it;
  // `focus` (may be null): the sphere of the element in focus (ViewProjection.h). Sets `shown`
  // false when the frame was skipped (the one before is still in flight). False with
  // `error`.
  bool Show(const RyxVizViewer& viewer, const Sphere* focus, bool* shown, std::string* error);
  // Frames shown and frames skipped so far.
  long FramesShown() const { return shown_; }
  long FramesSkipped() const { return skipped_; }
  // The camera of the frame last shown (tests).
  const Ryx3DViewpoint& ShownCamera() const { return shownCamera_; }
  // The frame last drawn, without the overlays (tests).
  Image LastFrame() const;
  // The frame last shown as the window shows it, overlays included (tests).
  Image Screenshot() const;

 private:
  LiveWindow() = default;
  static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
  static void OnCharacter(GLFWwindow* window, unsigned codepoint);
  static void OnButton(GLFWwindow* window, int button, int action, int mods);
  static void OnCursor(GLFWwindow* window, double x, double y);
  static void OnScroll(GLFWwindow* window, double dx, double dy);
  // The last drawn frame and the overlays, onto the window's back buffer.
  void Compose(int width, int height) const;
  void AddMove(MouseMove::Kind kind, double dx, double dy);

  GLFWwindow* window_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<WindowOverlay> overlay_;
  std::vector<KeyPress> keys_;
  std::vector<MouseMove> moves_;
  std::string title_;
  std::string captionTop_, captionBottom_;
  bool help_ = false;
  // The mouse: which drag is under way (none, orbit, pan) and where the cursor was.
  int drag_ = -1;
  double cursorX_ = 0, cursorY_ = 0;
  void* fence_ = nullptr;  // GLsync of the frame in flight
  Ryx3DViewpoint shownCamera_;
  long shown_ = 0;
  long skipped_ = 0;
};

}  // namespace ryxtour::render

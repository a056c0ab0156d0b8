// A window showing the viewer live: GLFW 3.3, an OpenGL 3.3 core context of the window
// system, the same renderer as offscreen (drawn into its multisampled framebuffer,
// then copied to the window). Keys are collected for the caller to act on; the window
// never calls the tour itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Renderer.h"

class RyxVizViewer;
struct GLFWwindow;

namespace ryxtour::render {

// What a key asks of the tour.
enum class TourKey { PlayPause, Next, Prev, Start, Focus, End };
struct KeyPress {
  TourKey key;
  int focus = 0;  // TourKey::Focus: the focus index, 0 to 6 (keys 1 to 7)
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
  // that focus, Esc: end the tour), and those injected.
  std::vector<KeyPress> Poll();
  // As if the key were pressed (tests, scripts).
  void Inject(KeyPress key) { keys_.push_back(key); }
  // The user closed the window (or Close was called).
  bool Closing() const;
  void Close();
  void SetTitle(const std::string& title);
  const std::string& Title() const { return title_; }

  // Draws what `viewer` shows at the window's size and shows it. False with `error`.
  bool Show(const RyxVizViewer& viewer, std::string* error);
  // The frame last shown (tests).
  Image LastFrame() const;

 private:
  LiveWindow() = default;
  static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
  GLFWwindow* window_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::vector<KeyPress> keys_;
  std::string title_;
};

}  // namespace ryxtour::render

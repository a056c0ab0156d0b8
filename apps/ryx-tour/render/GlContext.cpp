/*
 * Makes offscreen OpenGL 3.3 core contexts on one EGL display that the whole process shares.
 * Create takes an exclusive turn, has the display opened on first use, then makes a context
 * without a surface configuration and binds it to the calling thread with no surface. The
 * destructor takes a turn of its own and gives up the context but leaves the display initialised.
 * A failure comes back as null with a message, which carries EGL's error code where an EGL call
 * failed.
 */
#include "render/GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <mutex>

#include "render/GlTurns.h"

namespace ryxtour::render {
namespace {

// eglGetError gives the outcome of the thread's latest EGL call and resets it, so this must run
// before any other EGL call. A code such as 0x3003 is appended as "(EGL error 0x3003)".
std::string EglError(const char* what) {
  char text[96];
  std::snprintf(text, sizeof text, "%s (EGL error 0x%04x)", what,
                static_cast<unsigned>(eglGetError()));
  return text;
}

// The process's offscreen display, initialised on first use (by one thread, when
// several make contexts at once); EGL_NO_DISPLAY when there is none.
EGLDisplay OffscreenDisplay(std::string* error) {
  static std::mutex once;
  const std::lock_guard<std::mutex> lock(once);
  static EGLDisplay display = EGL_NO_DISPLAY;
  static std::string failure;
  // One attempt serves the whole process: a failure is kept too, and later callers get the same
  // text without a new try.
  static bool tried = false;
  if (!tried) {
    tried = true;
    EGLDisplay d = EGL_NO_DISPLAY;
    // Asked with EGL_NO_DISPLAY, EGL lists the client extensions, which can be read before any
    // display exists.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base")) {
      failure =
          "no EGL display: the EGL library offers no platforms (install Mesa's EGL "
          "driver, libegl-mesa0)";
    } else if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
      // Mesa: the GPU's driver through its render node, or llvmpipe without one.
      d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (d == EGL_NO_DISPLAY)
        failure = EglError("no EGL display: the surfaceless platform gave none");
    } else if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_device") &&
               (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_enumeration") ||
                epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_base"))) {
      // Drivers without the surfaceless platform: the first device.
      EGLDeviceEXT device = nullptr;
      EGLint count = 0;
      // Room for one device is passed, so count comes back as 0 or 1.
      if (eglQueryDevicesEXT(1, &device, &count) == EGL_TRUE && count > 0)
        d = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
      if (d == EGL_NO_DISPLAY) failure = EglError("no EGL display: no EGL device gave one");
    } else {
      failure =
          "no EGL display: the EGL library offers neither the surfaceless nor the "
          "device platform (install Mesa's EGL driver, libegl-mesa0)";
    }
    EGLint major = 0, minor = 0;
    if (d != EGL_NO_DISPLAY) {
      // The shared display is set only once initialisation succeeds, so callers never receive one
      // that is unusable.
      if (eglInitialize(d, &major, &minor) == EGL_TRUE)
        display = d;
      else
        failure = EglError("no EGL display: it could not be initialised");
    }
  }
  if (display == EGL_NO_DISPLAY && error != nullptr) *error = failure;
  return display;
}

}  // namespace

std::unique_ptr<GlContext> GlContext::Create(std::string* error) {
  // Contexts are added to the display's screen alone.
  GlTurn turn;
  // Taken before OffscreenDisplay so that opening the display happens within the turn as well.
  turn.Exclusive();
  EGLDisplay display = OffscreenDisplay(error);
  if (display == EGL_NO_DISPLAY) return nullptr;
  // The context is made with EGL_NO_CONFIG_KHR below, which needs one of these two extensions.
  if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context") &&
      !epoxy_has_egl_extension(display, "EGL_MESA_configless_context")) {
    *error = "the EGL display cannot make a context without a surface configuration";
    return nullptr;
  }
  // The bound API is state of the thread and starts as OpenGL ES, so each Create binds desktop
  // OpenGL before making its context.
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
    *error = EglError("the EGL display offers no desktop OpenGL");
    return nullptr;
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                               3,
                               EGL_CONTEXT_MINOR_VERSION,
                               3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    *error = EglError("no OpenGL 3.3 core context could be made");
    return nullptr;
  }
  // From here the object owns the context, so an early return destroys it through the destructor.
  std::unique_ptr<GlContext> gl(new GlContext());
  gl->display_ = display;
  gl->context_ = context;
  if (!gl->MakeCurrent()) {
    *error = EglError("the OpenGL context could not be made current");
    // On return gl is destroyed before turn, and its destructor waits for an exclusive turn. Were
    // this one still held, the thread would wait for itself for ever.
    turn.Release();  // the context is dropped during a turn of its own
    return nullptr;
  }
  return gl;
}

GlContext::~GlContext() {
  if (context_ == nullptr) return;
  GlTurn turn;
  turn.Exclusive();
  auto display = static_cast<EGLDisplay>(display_);
  // EGL puts off destroying a context that is current, so it is unbound first if this thread has
  // it.
  if (eglGetCurrentContext() == static_cast<EGLContext>(context_))
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, static_cast<EGLContext>(context_));
  // Puts the thread's EGL state back to its start: nothing is current and the API is the default
  // again, so further drawing here needs MakeCurrent.
  eglReleaseThread();
}

bool GlContext::MakeCurrent() const {
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)) == EGL_TRUE;
}

std::string GlContext::RendererName() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name != nullptr ? name : "";
}

}  // namespace ryxtour::render

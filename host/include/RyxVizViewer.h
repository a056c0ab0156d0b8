/// @file
/// Host viewer: owns its main 3D viewpoint and its callback manager.
#pragma once

#include <functional>

#include "RyxCommand.h"
#include "RyxHostExport.h"
#include "RyxViewpoint.h"

/// The drawing support of a viewer: the two values its reframing reads.
class RYX_HOST_API RyxSupport {
 public:
  /// A support of the given pixel aspect and framing scale.
  RyxSupport(float pixelAspect, float framingScale)
      : pixelAspect_(pixelAspect), framingScale_(framingScale) {}
  /// Width of a pixel over its height (1 for square pixels).
  float GetPixelAspect() const { return pixelAspect_; }
  /// Margin factor of the framing (1 the standard margin); see Ryx3DViewpoint::Reframe.
  float GetFramingScale() const { return framingScale_; }

 private:
  float pixelAspect_;
  float framingScale_;
};

/// A viewer: a drawing area of a given size in pixels with its main 3D viewpoint.
/// It publishes VIEWER_DESTROYED when destroyed; not copyable.
class RYX_HOST_API RyxVizViewer : public RyxEventPublisher {
 public:
  /// A viewer of `width` × `height` pixels.
  RyxVizViewer(float width, float height, float pixelAspect = 1.0f, float framingScale = 1.0f);
  /// Dispatches VIEWER_DESTROYED first (subscribers may still use the viewer then),
  /// then destroys the main viewpoint and the callback manager.
  ~RyxVizViewer() override;

  /// The event the viewer's destructor sends; the name is valid for the life of the
  /// process.
  static const char* VIEWER_DESTROYED();
  /// The event that marks the end of a viewpoint animation: the viewer never sends it
  /// itself, the client that animates the viewpoint (the tour) dispatches it on the
  /// viewer's manager. The name is valid for the life of the process.
  static const char* VIEWER_END_VIEWPOINT_ANIMATION();

  /// The live main viewpoint.
  Ryx3DViewpoint& GetMain3DViewpoint() { return main_; }
  /// The main viewpoint, read-only.
  const Ryx3DViewpoint& GetMain3DViewpoint() const { return main_; }
  /// Graphic size in pixels; either pointer may be null.
  void GetGraphicSize(float* width, float* height) const;
  /// Sets the graphic size in pixels; nothing is redrawn or reframed.
  void SetGraphicSize(float width, float height);
  /// The drawing support (owned by the viewer).
  RyxSupport* GetSupport() { return &support_; }
  /// The drawing support, for readers of a const viewer (renderers).
  const RyxSupport* GetSupport() const { return &support_; }

  /// Asks for a redraw: counted, and the redraw observer (when set) is called at once.
  void RequestRedraw();
  /// Number of redraws requested since the viewer was made.
  int GetRedrawCount() const { return redraws_; }
  /// Called on every redraw request; for tools that trace or render frames.
  void SetRedrawObserver(std::function<void(const RyxVizViewer&)> observer);

 private:
  Ryx3DViewpoint main_;
  RyxSupport support_;
  float width_;
  float height_;
  int redraws_ = 0;
  std::function<void(const RyxVizViewer&)> observer_;
};

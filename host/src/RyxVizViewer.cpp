// The viewer: main viewpoint, drawing support, redraw requests and its events.
#include "RyxVizViewer.h"

#include <utility>

RyxVizViewer::RyxVizViewer(float width, float height, float pixelAspect, float framingScale)
    : support_(pixelAspect, framingScale), width_(width), height_(height) {
  GetCallbackManager()->SetPublisher(static_cast<void*>(this));
}

RyxVizViewer::~RyxVizViewer() {
  // Subscribers may still use the viewer (its viewpoint, its manager) from here.
  if (RyxCallbackManager* manager = GetCallbackManager())
    manager->DispatchCallbacks(VIEWER_DESTROYED(), nullptr, nullptr);
}

const char* RyxVizViewer::VIEWER_DESTROYED() {
  return "RyxVizViewerDestroyed";
}
const char* RyxVizViewer::VIEWER_END_VIEWPOINT_ANIMATION() {
  return "RyxVizViewerEndViewpointAnimation";
}

void RyxVizViewer::GetGraphicSize(float* width, float* height) const {
  if (width != nullptr) *width = width_;
  if (height != nullptr) *height = height_;
}

void RyxVizViewer::SetGraphicSize(float width, float height) {
  width_ = width;
  height_ = height;
}

void RyxVizViewer::RequestRedraw() {
  ++redraws_;
  if (!observer_) return;
  // A copy: the observer may replace itself while it runs.
  const auto observer = observer_;
  observer(*this);
}

void RyxVizViewer::SetRedrawObserver(std::function<void(const RyxVizViewer&)> observer) {
  observer_ = std::move(observer);
}

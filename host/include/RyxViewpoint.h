/// @file
/// Host viewpoints: the camera and the list of top-level reps it shows.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "RyxGraphic.h"
#include "RyxHostExport.h"
#include "RyxList.h"
#include "RyxMath.h"

class Ryx3DRep;

/// Projection types: 0 parallel (the zoom applies), any other value perspective (the
/// view angle applies).
enum RyxProjectionType { RyxParallelProjection = 0, RyxPerspectiveProjection = 1 };

/// A viewpoint's list of top-level reps. Not owned: the viewpoint only lists them.
class RYX_HOST_API RyxViewpoint {
 public:
  RyxViewpoint() = default;
  /// Copies list nothing: see Ryx3DViewpoint.
  RyxViewpoint(const RyxViewpoint&) {}
  /// Assigns nothing: the rep list stays as it is.
  RyxViewpoint& operator=(const RyxViewpoint&) { return *this; }
  virtual ~RyxViewpoint();

  /// The top-level reps, in the order they were added (the same rep may be listed
  /// more than once). Valid until the next change of the scene.
  const list<Ryx3DRep>& GetRepList() const;
  /// Appends `rep` (null is ignored).
  void AddRep(Ryx3DRep* rep);
  /// Removes every occurrence of `rep`.
  void RemoveRep(Ryx3DRep* rep);

 private:
  friend class RyxRep;
  void ForgetRep(Ryx3DRep* rep);  ///< a listed rep leaves: dropped at the next settling
  void SettleReps() const;        ///< drops the reps that left from the list
  mutable list<Ryx3DRep> reps_;   ///< settled before every reading and change
  /// The reps that left, compared, never followed; made on the first departure only, so
  /// that a viewpoint (a tour keeps two per step) stays small.
  mutable std::unique_ptr<std::vector<const Ryx3DRep*>> departed_;
};

/// A 3D viewpoint: the camera.
///
/// Camera: origin (eye), target (point looked at), sight and up directions,
/// projection type and, optionally, a projection direction of its own; the zoom
/// (parallel projection: the height of the visible field in scene units) and the view
/// angle (perspective: the full vertical field angle in radians); the rendering-style
/// slot (negative: the viewpoint has none). Origin, target and sight are stored
/// independently as written; the focus distance is the distance from origin to target.
///
/// Copy construction and assignment copy the camera only, never the rep list. Heap
/// copies (`new Ryx3DViewpoint(vp)`) use the class's allocation operators — a failed
/// allocation yields null — are counted as live viewpoint copies, and end with
/// Release().
class RYX_HOST_API Ryx3DViewpoint : public RyxViewpoint {
 public:
  /// Origin (0, 0, 10) looking at (0, 0, 0) along -z with up +y, perspective, angle
  /// π/6, zoom 1, no projection direction, style slot 0.
  Ryx3DViewpoint();
  /// A copy of `other`'s camera, with an empty rep list.
  Ryx3DViewpoint(const Ryx3DViewpoint& other);
  /// Copies `other`'s camera only; the rep list and the modification state stay.
  Ryx3DViewpoint& operator=(const Ryx3DViewpoint& other);
  ~Ryx3DViewpoint() override;

  /// Allocates a heap copy; null, never an exception, when the memory cannot be had (or
  /// RyxFailNextAllocation provoked the failure). Counted as a live viewpoint copy.
  static void* operator new(std::size_t size) noexcept;
  /// Frees a heap copy (through Release).
  static void operator delete(void* p) noexcept;
  /// Ends a heap copy. On a viewpoint not made with new (a member, a local) it does
  /// nothing.
  void Release();

  // ---- reading
  /// The eye position, scene units.
  RyxMathPointf GetOrigin() const { return origin_; }
  /// The point looked at, scene units.
  RyxMathPointf GetTarget() const { return target_; }
  /// The sight direction, as stored.
  RyxMathDirectionf GetSightDirection() const { return sight_; }
  /// The up direction, as stored.
  RyxMathDirectionf GetUpDirection() const { return up_; }
  /// The projection direction; the sight direction when the viewpoint has none.
  RyxMathDirectionf GetProjectionDirection() const;
  /// Non-zero when the viewpoint has a projection direction of its own.
  int IsProjectionDirection() const { return hasProjectionDirection_ ? 1 : 0; }
  /// The projection type (see RyxProjectionType).
  int GetProjectionType() const { return projectionType_; }
  /// The zoom: height of the visible field in scene units (parallel projection).
  float GetZoom() const { return zoom_; }
  /// The view angle: the full vertical field angle in radians (perspective).
  float GetAngle() const { return angle_; }
  /// Distance from origin to target, in float.
  float GetFocusDistance() const;
  /// Rendering-style slot; negative when the viewpoint has none.
  int GetStyleSlot() const { return styleSlot_; }

  // ---- writing
  /// A modification groups writes; EndModification(1) completes it and counts it.
  /// Inline, as the setters: a tour writes the camera on every frame.
  void BeginModification() { ++depth_; }
  /// Closes the innermost open modification; closing the outermost one with a non-zero
  /// `notify` counts a modification. Nothing happens when none is open.
  void EndModification(int notify) {
    if (depth_ == 0) return;  // no modification open
    --depth_;
    if (depth_ == 0 && notify != 0) ++modifications_;
  }
  /// Number of modifications completed with EndModification(1).
  int GetModificationCount() const { return modifications_; }
  /// Non-zero while a modification is open.
  int IsInModification() const { return depth_ > 0; }

  /// Sets the eye position; the target and the sight are not changed.
  void SetOrigin(const RyxMathPointf& origin) { origin_ = origin; }
  /// Sets the point looked at; the origin and the sight are not changed.
  void SetTarget(const RyxMathPointf& target) { target_ = target; }
  /// Sets the sight as given (not made unit); nothing else changes.
  void SetSightDirectionAs(const RyxMathDirectionf& sight) { sight_ = sight; }
  /// Turns the camera about its origin: the sight becomes `sight` made unit, and the
  /// target moves to origin + sight × the focus distance (the distance is kept).
  void SetSightDirection(const RyxMathDirectionf& sight);
  /// Sets the up direction as given (not made unit).
  void SetUpDirection(const RyxMathDirectionf& up) { up_ = up; }
  /// Gives the viewpoint a projection direction of its own.
  void SetProjectionDirectionAs(const RyxMathDirectionf& direction);
  /// Drops the viewpoint's own projection direction.
  void ClearProjectionDirection() { hasProjectionDirection_ = false; }
  /// Sets the projection type (0 parallel, any other value perspective).
  void SetProjectionType(int type) { projectionType_ = type; }
  /// Sets the zoom (scene units; see GetZoom).
  void SetZoom(float& zoom) { zoom_ = zoom; }
  /// Sets the view angle (radians; see GetAngle).
  void SetAngle(float& angle) { angle_ = angle; }
  /// Sets the rendering-style slot (negative: none).
  void SetStyleSlot(int slot) { styleSlot_ = slot; }

  /// Frames `sphere`: keeps the sight and up directions, looks at the sphere's centre
  /// and places the camera so that the whole sphere is in view with a margin, in both
  /// projections. `width` and `height` are the graphic size in pixels (non-positive
  /// values count as square). `pixelAspect` is the width of a pixel over its height
  /// (the viewer's support A; non-positive or not finite counts as 1). `framingScale`
  /// widens the margin (support B: 1 is the host's standard 10 % margin, 2 leaves
  /// twice the room; non-positive or not finite counts as 1).
  /// Perspective: the eye is placed at the distance where the sphere fits the
  /// narrower of the two field angles. Parallel: the zoom becomes the field height
  /// that fits the sphere, and the eye stays at its distance from the target (or the
  /// sphere's radius times 2, when farther). A sphere of radius 0, not finite or not
  /// usable (flags AND 5 is 0) only moves the target, keeping the focus distance (1 when
  /// it was 0); so does a sphere whose framed camera would leave the float range: an eye
  /// coordinate, the way from eye to target, its length or its square, or the zoom's
  /// square, not finite in float. A centre that is not finite, or one where even the
  /// kept distance leaves the range (or is lost to rounding, far out in it), leaves the
  /// camera unchanged. Never produces a camera that is not finite.
  void Reframe(float width, float height, float pixelAspect, float framingScale,
               const Ryx3DBoundingSphere& sphere);

 private:
  RyxMathPointf origin_;
  RyxMathPointf target_;
  RyxMathDirectionf sight_;
  RyxMathDirectionf up_;
  RyxMathDirectionf projectionDirection_;
  int projectionType_ = RyxPerspectiveProjection;
  float zoom_ = 1.0f;
  float angle_ = 0.5235988f;
  int styleSlot_ = 0;
  int depth_ = 0;
  int modifications_ = 0;
  bool hasProjectionDirection_ = false;
  bool onHeap_ = false;
};

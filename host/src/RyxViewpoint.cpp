// Viewpoints: the rep list and the camera, with its reframing.
#include "RyxViewpoint.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "RyxHostInternal.h"
#include "RyxRep.h"

// ---------------------------------------------------------------- RyxViewpoint

RyxViewpoint::~RyxViewpoint() {
  SettleReps();
  for (int i = 0; i < reps_.Size(); ++i)
    static_cast<RyxRep*>(reps_[i])->RemoveViewpoint(this);
}

const list<Ryx3DRep>& RyxViewpoint::GetRepList() const {
  SettleReps();
  return reps_;
}

void RyxViewpoint::AddRep(Ryx3DRep* rep) {
  if (rep == nullptr) return;
  // Settled first: a departed rep's address may be this new rep's.
  SettleReps();
  reps_.Append(rep);
  static_cast<RyxRep*>(rep)->AddViewpoint(this);
}

void RyxViewpoint::RemoveRep(Ryx3DRep* rep) {
  if (rep == nullptr) return;
  SettleReps();
  if (reps_.RemoveValue(rep) == 0) return;
  static_cast<RyxRep*>(rep)->RemoveViewpoint(this);
}

void RyxViewpoint::ForgetRep(Ryx3DRep* rep) {
  if (departed_ == nullptr) departed_ = std::make_unique<std::vector<const Ryx3DRep*>>();
  departed_->push_back(rep);
}

void RyxViewpoint::SettleReps() const {
  if (departed_ == nullptr) return;
  RyxDropDeparted(reps_, *departed_);
  departed_.reset();
}

// ---------------------------------------------------------------- Ryx3DViewpoint

namespace {
// The block most recently handed out by Ryx3DViewpoint::operator new: the viewpoint
// constructed next at that address is a heap one.
void* g_lastHeapBlock = nullptr;
}  // namespace

Ryx3DViewpoint::Ryx3DViewpoint()
    : origin_(0, 0, 10),
      target_(0, 0, 0),
      sight_(0, 0, -1),
      up_(0, 1, 0),
      projectionDirection_(0, 0, -1) {
  if (this == g_lastHeapBlock) {
    onHeap_ = true;
    g_lastHeapBlock = nullptr;
  }
}

Ryx3DViewpoint::Ryx3DViewpoint(const Ryx3DViewpoint& other) : RyxViewpoint() {
  *this = other;
  if (this == g_lastHeapBlock) {
    onHeap_ = true;
    g_lastHeapBlock = nullptr;
  }
}

Ryx3DViewpoint& Ryx3DViewpoint::operator=(const Ryx3DViewpoint& other) {
  // The camera only: the rep list, the modification state and the heap mark stay.
  origin_ = other.origin_;
  target_ = other.target_;
  sight_ = other.sight_;
  up_ = other.up_;
  projectionDirection_ = other.projectionDirection_;
  hasProjectionDirection_ = other.hasProjectionDirection_;
  projectionType_ = other.projectionType_;
  zoom_ = other.zoom_;
  angle_ = other.angle_;
  styleSlot_ = other.styleSlot_;
  return *this;
}

Ryx3DViewpoint::~Ryx3DViewpoint() = default;

void* Ryx3DViewpoint::operator new(std::size_t size) noexcept {
  if (RyxTakeAllocationFailure(RyxAllocKind::ViewpointCopy)) return nullptr;
  void* p = ::operator new(size, std::nothrow);
  if (p != nullptr) {
    ++RyxHostGlobals().live.viewpointCopies;
    g_lastHeapBlock = p;
  }
  return p;
}

void Ryx3DViewpoint::operator delete(void* p) noexcept {
  if (p == nullptr) return;
  if (p == g_lastHeapBlock) g_lastHeapBlock = nullptr;
  --RyxHostGlobals().live.viewpointCopies;
  ::operator delete(p);
}

void Ryx3DViewpoint::Release() {
  // A viewpoint that was not made with new (a member, a local) is not ours to free.
  if (onHeap_) delete this;
}

RyxMathDirectionf Ryx3DViewpoint::GetProjectionDirection() const {
  return hasProjectionDirection_ ? projectionDirection_ : sight_;
}

float Ryx3DViewpoint::GetFocusDistance() const {
  return (target_ - origin_).Norm();
}

void Ryx3DViewpoint::SetSightDirection(const RyxMathDirectionf& sight) {
  const float distance = GetFocusDistance();
  sight_ = RyxMathDirectionf(RyxMathVectorf(sight));
  target_ = origin_ + sight_ * distance;
}

void Ryx3DViewpoint::SetProjectionDirectionAs(const RyxMathDirectionf& direction) {
  projectionDirection_ = direction;
  hasProjectionDirection_ = true;
}

// ---------------------------------------------------------------- reframing

namespace {
bool IsPositive(double v) {
  return std::isfinite(v) && v > 0.0;
}

// The standard margin around a framed sphere: 10 % of its radius.
constexpr double kStandardMargin = 1.1;
// View angles are kept this far from 0 and π, so that every tangent and sine is finite
// and non-zero.
constexpr double kMinAngle = 1.0e-3;

RyxMathPointf ToFloat(const double p[3]) {
  return RyxMathPointf(static_cast<float>(p[0]), static_cast<float>(p[1]),
                       static_cast<float>(p[2]));
}

bool IsFinite(const RyxMathPointf& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A camera the float maths of its users can work with: the eye finite, and the way
// from the eye to the target, its length and its length squared all finite in float
// and not 0 (far out in the range a short distance is lost to rounding).
bool IsWorkable(const RyxMathPointf& eye, const RyxMathPointf& target) {
  const RyxMathVectorf way = target - eye;
  const float squared = way * way;  // not finite when the eye or any component is not
  return std::isfinite(squared) && squared > 0;
}
}  // namespace

void Ryx3DViewpoint::Reframe(float width, float height, float pixelAspect, float framingScale,
                             const Ryx3DBoundingSphere& sphere) {
  const RyxMathPointf& center = sphere.GetCenter();
  // Nothing sound to look at: the camera stays as it is.
  if (!IsFinite(center)) return;

  // The unit sight, in double precision; a null or broken sight counts as (1, 0, 0)
  // like any direction made from a null vector.
  double u[3] = {sight_.x, sight_.y, sight_.z};
  const double un = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  if (IsPositive(un)) {
    for (double& k : u)
      k /= un;
  } else {
    u[0] = 1.0;
    u[1] = u[2] = 0.0;
  }
  const double c[3] = {center.x, center.y, center.z};
  auto placeEye = [&](double distance) {
    const double eye[3] = {c[0] - u[0] * distance, c[1] - u[1] * distance, c[2] - u[2] * distance};
    const RyxMathPointf origin = ToFloat(eye);
    if (!IsWorkable(origin, center)) return false;  // beyond the float range
    origin_ = origin;
    target_ = center;
    return true;
  };

  double focus = GetFocusDistance();
  if (!IsPositive(focus)) focus = 1.0;
  const double radius = sphere.GetRadius();
  if ((sphere.GetFlags() & 5) == 0 || !IsPositive(radius)) {
    placeEye(focus);
    return;
  }

  const double pixel = IsPositive(pixelAspect) ? pixelAspect : 1.0;
  const double graphic =
      (IsPositive(width) && IsPositive(height)) ? static_cast<double>(width) / height : 1.0;
  double aspect = graphic * pixel;
  if (!IsPositive(aspect)) aspect = 1.0;
  const double scale = IsPositive(framingScale) ? framingScale : 1.0;
  const double reach = radius * kStandardMargin * scale;  // radius with the margin

  if (projectionType_ == RyxParallelProjection) {
    const auto zoom = static_cast<float>(2.0 * reach / std::min(1.0, aspect));
    if (!std::isfinite(zoom * zoom) || !placeEye(std::max(focus, 2.0 * radius))) {
      placeEye(focus);
      return;
    }
    zoom_ = zoom;
    return;
  }

  double angle = angle_;
  if (!std::isfinite(angle)) angle = RyxPI / 6.0;
  angle = std::min(std::max(angle, kMinAngle), RyxPI - kMinAngle);
  const double vertical = angle / 2.0;
  const double horizontal = std::max(kMinAngle / 2.0, std::atan(std::tan(vertical) * aspect));
  const double fit = std::min(vertical, horizontal);
  if (!placeEye(reach / std::sin(fit))) placeEye(focus);
}

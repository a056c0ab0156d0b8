// Triangle meshes and the bounding sphere of a set of points.
#include "RyxMesh.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// Coordinates are widened to double so that the sums and squares below lose less than they would
// in float.
struct Point {
  double x, y, z;
};

// Does no range check: i must be below the number of points, not the number of floats.
Point At(const float* xyz, std::size_t i) {
  return {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
}

double SquaredDistance(const Point& a, const Point& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  const double dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// The float just above `value` (value ≥ 0), so that rounding never shrinks a sphere.
float RoundedUp(double value) {
  // The nearest float can lie on either side. For 0.7 it is about 0.69999999, so the next one up,
  // about 0.70000005, is returned; for 0.1 it is already above and is kept.
  float f = static_cast<float>(value);
  if (static_cast<double>(f) < value) f = std::nextafter(f, std::numeric_limits<float>::max());
  return f;
}

}  // namespace

// Works in four stages: a first sphere from the widest pair of extremes, growth until every point
// is covered, tightening, and a final radius measured from the float centre. Without points it
// returns the default sphere. The coordinates are expected to be finite; Build checks this before
// calling.
Ryx3DBoundingSphere RyxBoundingSphereOf(const float* xyz, std::size_t pointCount) {
  if (xyz == nullptr || pointCount == 0) return Ryx3DBoundingSphere();

  // The extreme points along 13 directions (the axes, the face and the body diagonals
  // of a cube); the most distant of the 13 pairs spans the first sphere. A box, a
  // cylinder or a plate finds its true diameter among them.
  constexpr int kDirections = 13;
  // The directions are not of unit length. That does no harm, since projections are only compared
  // within one direction and the pairs are then compared by true distance.
  constexpr double kDirection[kDirections][3] = {
      {1, 0, 0}, {0, 1, 0},  {0, 0, 1}, {1, 1, 0},  {1, -1, 0}, {1, 0, 1},  {1, 0, -1},
      {0, 1, 1}, {0, 1, -1}, {1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};
  // Both index arrays start at point 0, matching low and high below, which is why the scan can
  // begin at point 1.
  std::size_t lowest[kDirections] = {};
  std::size_t highest[kDirections] = {};
  double low[kDirections], high[kDirections];
  const Point first = At(xyz, 0);
  for (int d = 0; d < kDirections; ++d)
    low[d] = high[d] =
        first.x * kDirection[d][0] + first.y * kDirection[d][1] + first.z * kDirection[d][2];
  for (std::size_t i = 1; i < pointCount; ++i) {
    const Point p = At(xyz, i);
    for (int d = 0; d < kDirections; ++d) {
      const double t = p.x * kDirection[d][0] + p.y * kDirection[d][1] + p.z * kDirection[d][2];
      if (t < low[d]) low[d] = t, lowest[d] = i;
      if (t > high[d]) high[d] = t, highest[d] = i;
    }
  }
  Point a = first, b = first;
  // Below any squared distance, so the first pair is always taken. A single point, or points that
  // all coincide, gives a span of 0 and a sphere of radius 0.
  double widest = -1;
  for (int d = 0; d < kDirections; ++d) {
    const Point lo = At(xyz, lowest[d]);
    const Point hi = At(xyz, highest[d]);
    const double span = SquaredDistance(lo, hi);
    if (span > widest) widest = span, a = lo, b = hi;
  }
  Point center{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  double radius = std::sqrt(widest) / 2;

  // Ritter's growth: every point outside moves the sphere just enough to hold the old
  // sphere and the point.
  for (std::size_t i = 0; i < pointCount; ++i) {
    const Point p = At(xyz, i);
    const double d2 = SquaredDistance(p, center);
    if (d2 <= radius * radius) continue;
    const double d = std::sqrt(d2);
    // With radius 2 and a point at distance 6, the new radius is 4 and the centre moves a third of
    // the way, by 2. The sphere then reaches from the old far side, at -2, to the point at 6. The
    // division by d is sound because d exceeds the radius, which is at least 0.
    const double grown = (radius + d) / 2;
    const double shift = (grown - radius) / d;
    center = {center.x + (p.x - center.x) * shift, center.y + (p.y - center.y) * shift,
              center.z + (p.z - center.z) * shift};
    radius = grown;
  }

  // Growth overshoots; a few steps toward the farthest point (Badoiu and Clarkson's
  // iteration, with shrinking steps) tighten it, the smallest sphere seen is kept.
  Point best = center;
  double bestRadius = radius;
  Point probe = center;
  // The first pass measures the grown centre itself, so the result is never worse than that
  // sphere. The probe then moves 1/3, 1/4, down to 1/18 of the way to its farthest point; the
  // position reached after the last pass is not measured.
  for (int step = 1; step <= 16; ++step) {
    std::size_t farthest = 0;
    double far2 = -1;
    for (std::size_t i = 0; i < pointCount; ++i) {
      const double d2 = SquaredDistance(At(xyz, i), probe);
      if (d2 > far2) far2 = d2, farthest = i;
    }
    const double r = std::sqrt(far2);
    // r is the distance to the farthest point, so a sphere of that radius around probe holds them
    // all and can be kept as it is.
    if (r < bestRadius) bestRadius = r, best = probe;
    const Point q = At(xyz, farthest);
    const double f = 1.0 / (step + 2);
    probe = {probe.x + (q.x - probe.x) * f, probe.y + (q.y - probe.y) * f,
             probe.z + (q.z - probe.z) * f};
  }

  // Rounded to floats: the radius is the distance to the farthest vertex as seen from
  // the rounded centre, rounded up.
  const RyxMathPointf c(static_cast<float>(best.x), static_cast<float>(best.y),
                        static_cast<float>(best.z));
  // Rounding moves the centre a little, so bestRadius no longer fits it exactly and the distances
  // are measured again.
  const Point rounded{c.x, c.y, c.z};
  // Holds a squared distance; the root is taken once, after the loop.
  double farthest = 0;
  for (std::size_t i = 0; i < pointCount; ++i)
    farthest = std::fmax(farthest, SquaredDistance(At(xyz, i), rounded));
  return Ryx3DBoundingSphere(c, RoundedUp(std::sqrt(farthest)), 5);
}

std::shared_ptr<const RyxMesh> RyxMesh::Make(std::vector<float> positions,
                                             std::vector<float> normals,
                                             std::vector<std::uint32_t> indices,
                                             std::string* error) {
  return Make(std::move(positions), std::move(normals), std::move(indices), RyxMeshSurface(),
              error);
}

// The null bounds make Build compute the sphere from the positions.
std::shared_ptr<const RyxMesh> RyxMesh::Make(std::vector<float> positions,
                                             std::vector<float> normals,
                                             std::vector<std::uint32_t> indices,
                                             RyxMeshSurface surface, std::string* error) {
  return Build(std::move(positions), std::move(normals), std::move(indices), std::move(surface),
               nullptr, error);
}

// For callers that already know the sphere: Build stores it without comparing it with the
// vertices, so it must enclose them.
std::shared_ptr<const RyxMesh> RyxMesh::MakeWithBounds(std::vector<float> positions,
                                                       std::vector<float> normals,
                                                       std::vector<std::uint32_t> indices,
                                                       RyxMeshSurface surface,
                                                       const Ryx3DBoundingSphere& bounds,
                                                       std::string* error) {
  return Build(std::move(positions), std::move(normals), std::move(indices), std::move(surface),
               &bounds, error);
}

// All checks run before the mesh is made, so a caller gets either a complete mesh or null. The
// first failed check decides the message; on success `error` is left as it was.
std::shared_ptr<const RyxMesh> RyxMesh::Build(std::vector<float> positions,
                                              std::vector<float> normals,
                                              std::vector<std::uint32_t> indices,
                                              RyxMeshSurface surface,
                                              const Ryx3DBoundingSphere* bounds,
                                              std::string* error) {
  // The message is optional: with a null `error` the null result is the only sign of failure.
  auto fail = [error](std::string why) {
    if (error != nullptr) *error = std::move(why);
    return std::shared_ptr<const RyxMesh>();
  };
  // Checked first, so that the vertex count below is exact.
  if (positions.size() % 3 != 0) return fail("positions are not three per vertex");
  if (indices.size() % 3 != 0) return fail("indices are not three per triangle");
  // Normals may be left out altogether, but not for only some of the vertices.
  if (!normals.empty() && normals.size() != positions.size())
    return fail("normals are given for " + std::to_string(normals.size() / 3) + " of " +
                std::to_string(positions.size() / 3) + " vertices");
  const std::size_t vertices = positions.size() / 3;
  // A single infinite or NaN coordinate would spoil the bounding sphere. Dividing by 3 names the
  // vertex: float 7 belongs to vertex 2.
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (!std::isfinite(positions[i]))
      return fail("vertex " + std::to_string(i / 3) + " is not finite");
  // With 4 vertices the valid indices are 0 to 3; with none, any index fails.
  for (std::size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= vertices)
      return fail("index " + std::to_string(indices[i]) + " is past the last vertex (" +
                  std::to_string(vertices) + " vertices)");

  if (!surface.texCoords.empty() && surface.texCoords.size() != 2 * vertices)
    return fail("texture coordinates are given for " +
                std::to_string(surface.texCoords.size() / 2) + " of " +
                std::to_string(vertices) + " vertices");
  // Four values per pixel, so a 2 by 2 texture needs 16. The sizes are known to be positive before
  // they are converted, and the product is taken in std::size_t so that large sizes do not
  // overflow int.
  if (const RyxTexture* t = surface.baseColor.get()) {
    if (t->width <= 0 || t->height <= 0 ||
        t->rgba.size() != std::size_t{4} * static_cast<std::size_t>(t->width) *
                              static_cast<std::size_t>(t->height))
      return fail("the texture's pixels are not its width times its height");
  }
  // Without coordinates the texture cannot be placed on the triangles, so it is dropped. This
  // comes after the check above: a malformed texture is refused even when it would not be kept.
  if (surface.texCoords.empty()) surface.baseColor = nullptr;

  std::shared_ptr<RyxMesh> mesh(new RyxMesh());
  mesh->surface_ = std::move(surface);
  mesh->positions_ = std::move(positions);
  mesh->normals_ = std::move(normals);
  mesh->indices_ = std::move(indices);
  // Reads the positions from the mesh, since the parameter has been moved from; `vertices` was
  // counted before the move. A mesh without vertices gets the default sphere unless bounds were
  // given.
  mesh->bounds_ = bounds != nullptr ? *bounds : RyxBoundingSphereOf(mesh->positions_.data(), vertices);
  return mesh;
}

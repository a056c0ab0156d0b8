/*
 * Works out from a mesh's triangles whether it is a closed solid facing outward, and which edges
 * are worth drawing as lines. Both answers need to know which triangles meet, so Weld first gives
 * vertices at the same position one shared id, even where the mesh repeats them. Edges are then
 * looked up by a 64-bit key made of two welded ids, while coordinates and results use the original
 * indices.
 */
#include "render/MeshEdges.h"

#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "RyxMesh.h"

namespace ryxtour::render {
namespace {

// Compares bit patterns, so positions match only when exactly equal; there is no tolerance.
struct PositionKey {
  std::array<std::uint32_t, 3> bits;
  bool operator==(const PositionKey& o) const { return bits == o.bits; }
};
struct PositionHash {
  std::size_t operator()(const PositionKey& k) const {
    std::size_t h = 1469598103934665603ull;
    for (std::uint32_t b : k.bits)
      h = (h ^ b) * 1099511628211ull;
    return h;
  }
};

// The normal stays that of the first face, and the second is compared with it.
struct EdgeFaces {
  std::uint32_t a, b;  // one pair of original vertex indices
  int faces = 0;
  std::array<double, 3> normal{};  // of the first face
  bool crease = false;
};

// Welded vertex ids of `mesh`: one per distinct position (-0 and 0 alike).
std::vector<std::uint32_t> Weld(const RyxMesh& mesh) {
  const std::vector<float>& p = mesh.Positions();
  std::vector<std::uint32_t> weld(p.size() / 3);
  std::unordered_map<PositionKey, std::uint32_t, PositionHash> ids;
  for (std::size_t v = 0; v < weld.size(); ++v) {
    PositionKey key;
    for (int k = 0; k < 3; ++k) {
      // -0 and 0 are equal as floats but differ in their bits, so both are stored as 0.
      const float f = p[v * 3 + k] == 0.0f ? 0.0f : p[v * 3 + k];
      std::memcpy(&key.bits[k], &f, sizeof f);
    }
    // A new position gets the next number, from 0 up; for a known one emplace inserts nothing and
    // returns the earlier id.
    weld[v] = ids.emplace(key, static_cast<std::uint32_t>(ids.size())).first->second;
  }
  return weld;
}

}  // namespace

bool IsClosedOutward(const RyxMesh& mesh) {
  const std::vector<float>& p = mesh.Positions();
  const std::vector<std::uint32_t>& idx = mesh.Indices();
  if (idx.empty()) return false;
  const std::vector<std::uint32_t> weld = Weld(mesh);
  // Per directed edge (welded), how many faces run along it.
  std::unordered_map<std::uint64_t, int> directed;
  directed.reserve(idx.size());
  double volume = 0;
  for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
    const std::uint32_t w[3] = {weld[idx[t]], weld[idx[t + 1]], weld[idx[t + 2]]};
    if (w[0] == w[1] || w[1] == w[2] || w[2] == w[0]) continue;  // no face: no edges
    for (int k = 0; k < 3; ++k) {
      // The direction is part of the key: 2 to 5 has 2 in the high half and 5 in the low. A
      // neighbour wound the same way runs along the edge from 5 to 2.
      const std::uint64_t key = (static_cast<std::uint64_t>(w[k]) << 32) | w[(k + 1) % 3];
      if (++directed[key] > 1) return false;  // two faces the same way: not one solid
    }
    const float* a = &p[idx[t] * 3];
    const float* b = &p[idx[t + 1] * 3];
    const float* c = &p[idx[t + 2] * 3];
    // The triple product a · (b × c) is six times the signed volume between the origin and this
    // face. Over a closed surface the sum is positive when the faces wind counter-clockwise seen
    // from outside.
    volume += double{a[0]} * (double{b[1]} * c[2] - double{b[2]} * c[1]) +
              double{a[1]} * (double{b[2]} * c[0] - double{b[0]} * c[2]) +
              double{a[2]} * (double{b[0]} * c[1] - double{b[1]} * c[0]);
  }
  for (const auto& [key, count] : directed) {
    // Swaps the halves, turning 2 to 5 into 5 to 2.
    const std::uint64_t reverse = (key << 32) | (key >> 32);
    if (directed.find(reverse) == directed.end()) return false;  // an open edge
  }
  return volume > 0;
}

std::vector<std::uint32_t> FeatureEdges(const RyxMesh& mesh, double creaseDegrees) {
  const std::vector<float>& p = mesh.Positions();
  const std::vector<std::uint32_t>& idx = mesh.Indices();
  const std::vector<std::uint32_t> weld = Weld(mesh);

  const double cosCrease = std::cos(creaseDegrees * 3.14159265358979 / 180.0);
  std::unordered_map<std::uint64_t, std::size_t> where;  // welded pair -> index in edges
  std::vector<EdgeFaces> edges;
  for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
    const std::uint32_t v[3] = {idx[t], idx[t + 1], idx[t + 2]};
    double e1[3], e2[3];
    for (int k = 0; k < 3; ++k) {
      e1[k] = static_cast<double>(p[v[1] * 3 + k]) - p[v[0] * 3 + k];
      e2[k] = static_cast<double>(p[v[2] * 3 + k]) - p[v[0] * 3 + k];
    }
    std::array<double, 3> n = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                               e1[0] * e2[1] - e1[1] * e2[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A triangle without area has no normal and adds no edges; the negated test also catches NaN.
    if (!(len > 0) || !std::isfinite(len)) continue;
    for (double& c : n)
      c /= len;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = v[k], b = v[(k + 1) % 3];
      std::uint32_t wa = weld[a], wb = weld[b];
      if (wa == wb) continue;
      // The smaller id goes first, so both directions of an edge share one key.
      if (wa > wb) std::swap(wa, wb);
      const std::uint64_t key = (static_cast<std::uint64_t>(wa) << 32) | wb;
      auto [it, fresh] = where.emplace(key, edges.size());
      if (fresh) {
        edges.push_back(EdgeFaces{a, b, 1, n, false});
        continue;
      }
      EdgeFaces& e = edges[it->second];
      ++e.faces;
      // The cosine of the angle between two unit normals: 1 for faces in one plane, 0 at a right
      // angle. With a crease angle of 30 degrees the limit is about 0.866, so a cube's edges are
      // creases and the diagonals across its sides are not.
      const double c = e.normal[0] * n[0] + e.normal[1] * n[1] + e.normal[2] * n[2];
      // Faces folded back onto each other (c near −1) are the two sides of one sheet.
      if (e.faces == 2 && c < cosCrease && c > -0.999) e.crease = true;
    }
  }
  std::vector<std::uint32_t> lines;
  // Kept are edges with one face (a border), with three or more, and creases between two. Each
  // gives two original vertex indices, ready to be drawn as a line.
  for (const EdgeFaces& e : edges)
    if (e.faces != 2 || e.crease) {
      lines.push_back(e.a);
      lines.push_back(e.b);
    }
  return lines;
}

}  // namespace ryxtour::render

// The edges a CAD view draws of a triangle mesh.
#pragma once

#include <cstdint>
#include <vector>

class RyxMesh;

namespace ryxtour::render {

// Pairs of vertex indices: every boundary edge (one face), non-manifold edge (three
// faces or more) and crease (two faces whose normals differ by more than
// `creaseDegrees`). Vertices at the same position count as one, so meshes split at
// their creases (as exported models are) give their creases, not their seams of
// duplicated vertices; degenerate faces are left out. Each edge once, in the order of
// first appearance.
std::vector<std::uint32_t> FeatureEdges(const RyxMesh& mesh, double creaseDegrees = 30);

// Whether `mesh` is a closed solid wound outward: vertices at the same position
// counting as one, every edge is shared by exactly two faces that run along it in
// opposite directions, and the enclosed volume is positive. Its back faces can then
// only be seen from inside it.
bool IsClosedOutward(const RyxMesh& mesh);

}  // namespace ryxtour::render

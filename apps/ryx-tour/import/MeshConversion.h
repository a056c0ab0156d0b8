// assimp's meshes to host meshes (RyxMesh), keeping only what the host can draw and
// the camera can frame.
//
// - Only triangles are kept (assimp has split polygons into triangles already);
//   points and lines are left out, with a warning.
// - A triangle with a vertex that is not finite is left out, with a warning, and so
//   is every vertex that no kept triangle uses: nothing that is not finite reaches the
//   host's spheres or the camera.
// - Normals that are missing stay missing (the host then shades flat). A normal not of
//   unit length is made unit; one that is zero or not finite is recomputed from the
//   kept triangles (the area-weighted mean of the normals of the vertex's triangles);
//   each with a warning.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RyxMesh.h"

struct aiMesh;

namespace ryxtour {

// Plain triangle data, as converted and before it becomes a RyxMesh.
struct TriangleData {
  std::vector<float> positions;        // x, y, z per vertex
  std::vector<float> normals;          // x, y, z per vertex, or empty
  std::vector<std::uint32_t> indices;  // three per triangle
};

// The host mesh of `mesh`, or null when no triangle is left (the warnings say why).
// `what` names the mesh in the warnings, which are appended to `warnings`. `surface`
// gives the mesh's sides and base-colour texture; the mesh's first set of texture
// coordinates goes with the texture (no texture without them). With `arraysInDoubt`
// (the file claims more elements than it holds somewhere: assimp's arrays may be
// shorter than the vertex count it reports) only the positions, whose count assimp
// allocates by, are read: the normals are recomputed from the triangles, the texture
// coordinates and the texture left out.
std::shared_ptr<const RyxMesh> ConvertMesh(const aiMesh& mesh, const std::string& what,
                                           std::vector<std::string>& warnings,
                                           RyxMeshSurface surface = RyxMeshSurface(),
                                           bool arraysInDoubt = false);

// ConvertMesh on plain data, for tests and benchmarks: `positions` and `normals` (or
// empty) x, y, z per vertex, `faces` the vertex indices of each face.
std::shared_ptr<const RyxMesh> ConvertFaces(const std::vector<float>& positions,
                                            const std::vector<float>& normals,
                                            const std::vector<std::vector<std::uint32_t>>& faces,
                                            const std::string& what,
                                            std::vector<std::string>& warnings);

// Replaces `data.normals` with the area-weighted vertex normals of its triangles (a
// vertex of degenerate triangles only gets (0, 0, 1)).
void RecomputeNormals(TriangleData& data);

}  // namespace ryxtour

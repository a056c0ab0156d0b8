// Geometry the renderer holds on the GPU: a mesh's vertices, triangles and edge lines
// with what is decided once per mesh (how its faces are culled, its texture), and the
// fixed shapes every renderer draws. Made, used and freed on the renderer's context.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "RyxMesh.h"

namespace ryxtour::render {

// Positions, normals and texture coordinates, triangles, edge lines, and what is
// decided once per mesh: how its faces are culled, its texture. A plain value: the
// GL objects are freed by Free(), never by a destructor.
struct Geometry {
  GLuint vao = 0;
  GLuint positions = 0;
  GLuint normals = 0;
  GLuint texCoords = 0;
  GLuint triangles = 0;
  GLuint lineVao = 0;
  GLuint linePositions = 0;
  GLuint lines = 0;
  GLuint texture = 0;
  GLsizei triangleIndices = 0;
  GLsizei lineIndices = 0;
  bool singleSided = false;  // back faces never drawn

  // `n` per vertex of `p`, or empty; `uv` per vertex or empty; `image` or null.
  // Without usable normals the triangles get vertices of their own, each with its
  // face's normal (flat shading, decided here rather than for every fragment).
  void Upload(std::vector<float> p, std::vector<float> n, std::vector<float> uv,
              std::vector<std::uint32_t> tri, const std::vector<std::uint32_t>& edge,
              const RyxTexture* image);
  void Free();
};

// What every frame may draw besides the meshes: the unit sphere of a rep without a
// mesh, fine for large ones on screen and coarse below kCoarseSpherePixels of radius
// (most parts of a big scene), where the facets cannot be told apart; the unit circle
// in the xy plane that a sphere's silhouette is drawn with; and the vertex array
// without buffers that a full-screen triangle is drawn with.
struct FixedShapes {
  static constexpr double kCoarseSpherePixels = 40;
  Geometry sphere;
  Geometry coarseSphere;
  Geometry circle;
  GLuint emptyVao = 0;

  void Make();
  void Free();
};

}  // namespace ryxtour::render

/// @file
/// Triangle meshes: the geometry a displayed rep draws.
///
/// A mesh is immutable once made and shared between every rep that shows it (the
/// instances of one mesh in a model), through std::shared_ptr: it lives as long as a
/// rep or a caller holds it. Positions and normals are 32-bit floats, three per
/// vertex; indices are 32-bit, three per triangle, counter-clockwise seen from the
/// front.
///
/// The bounding sphere is computed once, when the mesh is made, from its vertices
/// (see Bounds).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RyxGraphic.h"
#include "RyxHostExport.h"

/// An image of 8-bit red, green, blue and alpha per pixel, top row first: colours
/// sRGB-encoded as image files hold them, alpha straight (not premultiplied).
struct RyxTexture {
  int width = 0;                   ///< pixels per row
  int height = 0;                  ///< rows
  std::vector<std::uint8_t> rgba;  ///< width × height × 4 bytes
};

/// What a mesh's surface shows beside its shape.
struct RyxMeshSurface {
  /// Only the front faces are ever meant to be seen (a closed solid, a material that
  /// the file marks single-sided): the renderer does not draw the back faces, so a
  /// camera inside the mesh sees through it.
  bool singleSided = false;
  /// Texture coordinates, u and v per vertex (u to the right, v down from the image's
  /// top row, 0 to 1 across it, repeating outside), or empty.
  std::vector<float> texCoords;
  /// The base-colour texture that multiplies the material's diffuse colour where the
  /// mesh has texture coordinates, or null.
  std::shared_ptr<const RyxTexture> baseColor;
};

/// An immutable triangle mesh, shared between the reps that show it (see the file
/// comment).
class RYX_HOST_API RyxMesh {
 public:
  /// A mesh of `positions` (x, y, z per vertex), `normals` (x, y, z per vertex, or
  /// empty: the renderer then shades each triangle flat) and `indices` (three per
  /// triangle). Null, with `error` (may be null) saying why, when the data is not a
  /// mesh: a size that is not a multiple of 3, normals for another number of vertices,
  /// an index past the last vertex, or a position that is not finite (a non-finite
  /// normal is a usable mesh with unusable shading; normals are not checked).
  static std::shared_ptr<const RyxMesh> Make(std::vector<float> positions,
                                             std::vector<float> normals,
                                             std::vector<std::uint32_t> indices,
                                             std::string* error = nullptr);
  /// The same with a surface (see RyxMeshSurface); also null when the texture
  /// coordinates are not two per vertex or a texture's pixels are not width × height.
  static std::shared_ptr<const RyxMesh> Make(std::vector<float> positions,
                                             std::vector<float> normals,
                                             std::vector<std::uint32_t> indices,
                                             RyxMeshSurface surface,
                                             std::string* error = nullptr);
  /// The same with the sphere given instead of computed: `bounds` must be what Bounds()
  /// gives for these positions (a mesh made again from another mesh's arrays, such as a
  /// model handed over by another process, whose sphere came with it). The data is
  /// checked as Make checks it; the sphere is not.
  static std::shared_ptr<const RyxMesh> MakeWithBounds(std::vector<float> positions,
                                                       std::vector<float> normals,
                                                       std::vector<std::uint32_t> indices,
                                                       RyxMeshSurface surface,
                                                       const Ryx3DBoundingSphere& bounds,
                                                       std::string* error = nullptr);

  /// Vertex positions: x, y, z per vertex, scene units.
  const std::vector<float>& Positions() const { return positions_; }
  /// Vertex normals: x, y, z per vertex, or empty (flat shading).
  const std::vector<float>& Normals() const { return normals_; }
  /// Vertex indices, three per triangle, counter-clockwise seen from the front.
  const std::vector<std::uint32_t>& Indices() const { return indices_; }
  /// True when only the front faces are meant to be seen (RyxMeshSurface).
  bool SingleSided() const { return surface_.singleSided; }
  /// u, v per vertex, or empty.
  const std::vector<float>& TexCoords() const { return surface_.texCoords; }
  /// The base-colour texture, or null (also when there are no texture coordinates).
  const std::shared_ptr<const RyxTexture>& BaseColor() const { return surface_.baseColor; }
  /// Number of vertices (positions / 3).
  int VertexCount() const { return static_cast<int>(positions_.size() / 3); }
  /// Number of triangles (indices / 3).
  int TriangleCount() const { return static_cast<int>(indices_.size() / 3); }

  /// The sphere holding every vertex, in the mesh's own coordinates: a first diameter
  /// from the most distant pair of extreme vertices along 13 directions, grown over
  /// every vertex outside (Ritter's method), then tightened by a few steps toward the
  /// farthest vertex (Badoiu and Clarkson's iteration), all in double precision; the
  /// radius is rounded outward, so that every vertex is inside it in 32-bit floats too.
  /// Boxes, cylinders and plates get their smallest sphere or close to it; point clouds
  /// within a few percent. Linear in the vertices (19 passes). A mesh without
  /// vertices has an unusable sphere (flags 0); one whose vertices all coincide has
  /// radius 0 at that point. Flags 5 otherwise.
  const Ryx3DBoundingSphere& Bounds() const { return bounds_; }

 private:
  RyxMesh() = default;
  // Make and MakeWithBounds: the sphere computed when `bounds` is null.
  static std::shared_ptr<const RyxMesh> Build(std::vector<float> positions,
                                              std::vector<float> normals,
                                              std::vector<std::uint32_t> indices,
                                              RyxMeshSurface surface,
                                              const Ryx3DBoundingSphere* bounds,
                                              std::string* error);
  std::vector<float> positions_;
  std::vector<float> normals_;
  std::vector<std::uint32_t> indices_;
  RyxMeshSurface surface_;
  Ryx3DBoundingSphere bounds_;
};

/// The sphere of RyxMesh::Bounds for any list of points (x, y, z each, all finite).
RYX_HOST_API Ryx3DBoundingSphere RyxBoundingSphereOf(const float* xyz, std::size_t pointCount);

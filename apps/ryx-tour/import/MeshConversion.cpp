#include "import/MeshConversion.h"

#include <assimp/mesh.h>

#include <cmath>
#include <cstddef>
#include <utility>

#include "import/ImportedModel.h"

namespace ryxtour {
namespace {

// ConvertMesh passes the address of the first x and Convert steps through the array as plain
// floats, three per vertex; padding or doubles would break that.
static_assert(sizeof(aiVector3D) == 3 * sizeof(float), "assimp built with 32-bit floats");

// A normal this far from unit length (in its squared length) is not a normal.
constexpr float kUnitTolerance = 2e-3f;
// A normal shorter than this has no direction to keep.
constexpr double kShortestNormal = 1e-12;

bool IsFinite(const float* xyz) {
  return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
}

bool IsUnit(const float* n) {
  if (!IsFinite(n)) return false;
  const float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  // For small errors the squared length is off by twice as much as the length, so 2e-3 here lets
  // the length itself stray by about 0.001.
  return std::fabs(squared - 1.0f) <= kUnitTolerance;
}

std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Normals not of unit length are made unit; those that are zero or not finite are
// recomputed from the triangles.
void MendNormals(TriangleData& data, const std::string& what, std::vector<std::string>& warnings) {
  const std::size_t vertices = data.positions.size() / 3;
  std::vector<std::size_t> lost;
  std::size_t scaled = 0;
  for (std::size_t v = 0; v < vertices; ++v) {
    float* n = &data.normals[3 * v];
    if (IsUnit(n)) continue;
    // Doubles keep large normals usable: a component of 1e30 squares to 1e60, past the range of a
    // float, yet its length is still found and divided out. A normal that is not finite gets
    // length 0 and so joins the lost ones.
    const double length = IsFinite(n) ? std::sqrt(double{n[0]} * n[0] + double{n[1]} * n[1] +
                                                  double{n[2]} * n[2])
                                      : 0.0;
    if (length > kShortestNormal && std::isfinite(length)) {
      for (int k = 0; k < 3; ++k)
        n[k] = static_cast<float>(n[k] / length);
      ++scaled;
    } else {
      lost.push_back(v);
    }
  }
  if (scaled > 0)
    warnings.push_back(what + ": " + std::to_string(scaled) + " of " +
                       Count(vertices, "normal", "normals") + " not of unit length, made unit");
  if (lost.empty()) return;
  // The recomputation works on a copy, because RecomputeNormals overwrites all normals and the
  // good ones in data must survive; only the lost entries are copied back.
  TriangleData recomputed;
  recomputed.positions = data.positions;
  recomputed.indices = data.indices;
  RecomputeNormals(recomputed);
  for (std::size_t v : lost)
    for (int k = 0; k < 3; ++k)
      data.normals[3 * v + k] = recomputed.normals[3 * v + k];
  warnings.push_back(what + ": " + std::to_string(lost.size()) + " of " +
                     Count(vertices, "normal", "normals") +
                     " zero or not finite, recomputed from the triangles");
}

// The triangles kept of a face list, and how many faces were left out and why.
struct KeptTriangles {
  std::vector<std::uint32_t> indices;  // three per kept triangle, into the file's vertices
  std::size_t notTriangles = 0;        // points and lines
  std::size_t badIndices = 0;          // a vertex index past the last vertex
  std::size_t notFinite = 0;           // on a vertex that is not finite
  std::size_t nonFiniteVertices = 0;   // the vertices that are not finite
};

// The vertices whose position is finite (1) or not (0).
std::vector<char> FiniteVertices(const float* positions, std::size_t vertexCount,
                                 std::size_t* notFinite) {
  std::vector<char> finite(vertexCount, 1);
  *notFinite = 0;
  for (std::size_t v = 0; v < vertexCount; ++v)
    if (!IsFinite(positions + 3 * v)) finite[v] = 0, ++*notFinite;
  return finite;
}

// The faces that are triangles on finite vertices within the vertex list, in order:
// `faceCount` faces, `face(i, count)` the indices of face i with their count.
template <class Face>
KeptTriangles KeepTriangles(const float* positions, std::size_t vertexCount,
                            std::size_t faceCount, Face face) {
  KeptTriangles kept;
  const std::vector<char> finite =
      FiniteVertices(positions, vertexCount, &kept.nonFiniteVertices);
  kept.indices.reserve(3 * faceCount);
  for (std::size_t f = 0; f < faceCount; ++f) {
    unsigned int count = 0;
    const unsigned int* index = face(f, count);
    if (count != 3) {
      ++kept.notTriangles;
    } else if (index[0] >= vertexCount || index[1] >= vertexCount || index[2] >= vertexCount) {
      ++kept.badIndices;
    } else if (!finite[index[0]] || !finite[index[1]] || !finite[index[2]]) {
      ++kept.notFinite;
    } else {
      kept.indices.insert(kept.indices.end(), index, index + 3);
    }
  }
  return kept;
}

// What was left out of `kept`, and why, one entry per reason.
std::vector<std::string> LeftOut(const KeptTriangles& kept) {
  std::vector<std::string> left;
  if (kept.notTriangles > 0)
    left.push_back(Count(kept.notTriangles, "point or line", "points and lines") +
                   " (only triangles are drawn)");
  if (kept.badIndices > 0)
    left.push_back(Count(kept.badIndices, "triangle", "triangles") +
                   " with a vertex index past the last vertex");
  if (kept.notFinite > 0)
    left.push_back(Count(kept.notFinite, "triangle", "triangles") + " on " +
                   Count(kept.nonFiniteVertices, "vertex", "vertices") +
                   (kept.nonFiniteVertices == 1 ? " that is" : " that are") + " not finite");
  return left;
}

// Warns of what was left out of the mesh; false, with the warning that the whole mesh
// is left out, when no triangle is kept.
bool WarnLeftOut(const KeptTriangles& kept, const std::string& what,
                 std::vector<std::string>& warnings) {
  const std::vector<std::string> left = LeftOut(kept);
  if (kept.indices.empty()) {
    std::string why = left.empty() ? "it has no faces" : left[0];
    for (std::size_t i = 1; i < left.size(); ++i)
      why += ", " + left[i];
    warnings.push_back(what + ": no triangle to draw, the mesh is left out: " + why);
    return false;
  }
  for (const std::string& reason : left)
    warnings.push_back(what + ": left out " + reason);
  return true;
}

// The file's vertex arrays, of which a mesh keeps the vertices that its triangles use.
struct VertexArrays {
  const float* positions;  // x, y, z per vertex
  const float* normals;    // x, y, z per vertex, or null
  const float* uvw;        // assimp's texture coordinates (u, v, w per vertex), or null
  std::size_t count;
};

// Moves `indices` into `data`, renumbered to the vertices they use in the order first
// used, and copies those vertices' positions, normals and texture coordinates (into
// `texCoords`, as the host takes them) from `from`.
void KeepUsedVertices(std::vector<std::uint32_t> indices, const VertexArrays& from,
                      TriangleData& data, std::vector<float>& texCoords) {
  std::vector<std::uint32_t> remap(from.count, UINT32_MAX);
  std::uint32_t used = 0;
  for (std::uint32_t& index : indices) {
    if (remap[index] == UINT32_MAX) remap[index] = used++;
    index = remap[index];
  }
  data.indices = std::move(indices);
  data.positions.resize(3 * std::size_t{used});
  if (from.normals != nullptr) data.normals.resize(3 * std::size_t{used});
  if (from.uvw != nullptr) texCoords.assign(2 * std::size_t{used}, 0.0f);
  for (std::size_t v = 0; v < from.count; ++v) {
    if (remap[v] == UINT32_MAX) continue;
    const std::size_t to = std::size_t{remap[v]};
    for (int k = 0; k < 3; ++k)
      data.positions[3 * to + k] = from.positions[3 * v + k];
    if (from.normals != nullptr)
      for (int k = 0; k < 3; ++k)
        data.normals[3 * to + k] = from.normals[3 * v + k];
    if (from.uvw != nullptr) {
      // assimp's v runs up from the image's bottom row; the host's down from its top.
      const float u = from.uvw[3 * v], w = 1.0f - from.uvw[3 * v + 1];
      texCoords[2 * to] = std::isfinite(u) ? u : 0.0f;
      texCoords[2 * to + 1] = std::isfinite(w) ? w : 0.0f;
    }
  }
}

// The conversion over any face list (see KeepTriangles): the triangles kept, their
// vertices, the normals mended (or recomputed), the host mesh made.
template <class Face>
std::shared_ptr<const RyxMesh> Convert(const VertexArrays& vertices, std::size_t faceCount,
                                       Face face, const std::string& what,
                                       std::vector<std::string>& warnings,
                                       RyxMeshSurface surface, bool recomputeNormals = false) {
  KeptTriangles kept = KeepTriangles(vertices.positions, vertices.count, faceCount, face);
  if (!WarnLeftOut(kept, what, warnings)) return nullptr;
  TriangleData data;
  KeepUsedVertices(std::move(kept.indices), vertices, data, surface.texCoords);
  if (!data.normals.empty()) MendNormals(data, what, warnings);
  if (recomputeNormals) RecomputeNormals(data);
  std::string error;
  auto mesh = RyxMesh::Make(std::move(data.positions), std::move(data.normals),
                            std::move(data.indices), std::move(surface), &error);
  if (mesh == nullptr) throw ModelError(what + ": " + error);
  return mesh;
}

}  // namespace

// Adds up, for each vertex, the cross products of the triangles around it, then scales each sum to
// unit length. Existing normals are not read, so the caller may leave them empty; the indices must
// be within the positions.
void RecomputeNormals(TriangleData& data) {
  const std::size_t vertices = data.positions.size() / 3;
  std::vector<double> sum(3 * vertices, 0.0);
  const float* p = data.positions.data();
  // The t + 2 bound leaves out an incomplete triple at the end.
  for (std::size_t t = 0; t + 2 < data.indices.size(); t += 3) {
    const std::uint32_t a = data.indices[t], b = data.indices[t + 1], c = data.indices[t + 2];
    double u[3], w[3];
    for (int k = 0; k < 3; ++k) {
      u[k] = double{p[3 * b + k]} - p[3 * a + k];
      w[k] = double{p[3 * c + k]} - p[3 * a + k];
    }
    // The cross product: its length is twice the triangle's area.
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                         u[0] * w[1] - u[1] * w[0]};
    // Adding the product unscaled is what weights by area: right triangles with legs 1, 1 and 2, 2
    // add vectors of length 1 and 4, for areas 0.5 and 2.
    for (std::uint32_t v : {a, b, c})
      for (int k = 0; k < 3; ++k)
        sum[3 * v + k] += n[k];
  }
  data.normals.assign(3 * vertices, 0.0f);
  for (std::size_t v = 0; v < vertices; ++v) {
    const double* s = &sum[3 * v];
    const double length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // A sum of zero also arises when opposite triangles cancel out or when no triangle uses the
    // vertex. The array starts at zero, so setting z alone gives the full fallback normal.
    if (length > 0 && std::isfinite(length)) {
      for (int k = 0; k < 3; ++k)
        data.normals[3 * v + k] = static_cast<float>(s[k] / length);
    } else {
      data.normals[3 * v + 2] = 1.0f;
    }
  }
}

std::shared_ptr<const RyxMesh> ConvertMesh(const aiMesh& mesh, const std::string& what,
                                           std::vector<std::string>& warnings,
                                           RyxMeshSurface surface, bool arraysInDoubt) {
  const aiFace* faces = mesh.mFaces;
  const bool textured =
      !arraysInDoubt && surface.baseColor != nullptr && mesh.mTextureCoords[0] != nullptr;
  if (!textured) surface.baseColor = nullptr;
  const VertexArrays vertices{
      mesh.mVertices != nullptr ? &mesh.mVertices[0].x : nullptr,
      mesh.mNormals != nullptr && !arraysInDoubt ? &mesh.mNormals[0].x : nullptr,
      textured ? &mesh.mTextureCoords[0][0].x : nullptr,
      mesh.mVertices != nullptr ? mesh.mNumVertices : 0};
  return Convert(
      vertices, faces != nullptr ? mesh.mNumFaces : 0,
      [faces](std::size_t f, unsigned int& count) -> const unsigned int* {
        count = faces[f].mIndices != nullptr ? faces[f].mNumIndices : 0;
        return faces[f].mIndices;
      },
      what, warnings, std::move(surface), arraysInDoubt && mesh.mNormals != nullptr);
}

std::shared_ptr<const RyxMesh> ConvertFaces(const std::vector<float>& positions,
                                            const std::vector<float>& normals,
                                            const std::vector<std::vector<std::uint32_t>>& faces,
                                            const std::string& what,
                                            std::vector<std::string>& warnings) {
  const VertexArrays vertices{positions.data(),
                              normals.size() == positions.size() ? normals.data() : nullptr,
                              nullptr, positions.size() / 3};
  return Convert(
      vertices, faces.size(),
      [&faces](std::size_t f, unsigned int& count) -> const unsigned int* {
        count = static_cast<unsigned int>(faces[f].size());
        return faces[f].data();
      },
      what, warnings, RyxMeshSurface());
}

}  // namespace ryxtour

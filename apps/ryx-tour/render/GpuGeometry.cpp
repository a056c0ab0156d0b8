/*
 * Puts vertex data into GL buffers, vertex array objects and textures. Upload makes up to two
 * vertex array objects from one set of positions, one for edges and one for triangles, and gives
 * the triangles flat normals when those passed in cannot be used. The fixed spheres and circle go
 * through the same Upload, and Free deletes what was made. All of it needs a current GL context,
 * and the attribute slots are fixed: 0 position, 1 normal, 2 texture coordinates.
 */
#include "render/GpuGeometry.h"

#include <cmath>

namespace ryxtour::render {
namespace {

// The fine sphere comes to 2 * 64 * 31 = 3968 triangles, the coarse one to 2 * 24 * 11 = 528.
constexpr int kSphereSlices = 64;
constexpr int kSphereStacks = 32;
constexpr int kCoarseSlices = 24;
constexpr int kCoarseStacks = 12;
constexpr int kCircleSegments = 96;

template <class T>
GLuint Buffer(GLenum target, const std::vector<T>& data) {
  GLuint b = 0;
  glGenBuffers(1, &b);
  // The buffer stays bound: the glVertexAttribPointer after it reads the array binding, and an
  // element array binding is recorded in the vertex array object, which must therefore be bound
  // before this call.
  glBindBuffer(target, b);
  glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(),
               GL_STATIC_DRAW);
  return b;
}

// Here count is a number of floats, the size of the positions, not of vertices. One bad normal
// rejects the whole set.
bool UsableNormals(const std::vector<float>& n, std::size_t count) {
  if (n.size() != count) return false;
  for (std::size_t v = 0; v + 2 < n.size(); v += 3) {
    const float x = n[v], y = n[v + 1], z = n[v + 2];
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    // Compares the squared length, so normals of about 1e-6 or shorter count as missing.
    if (!(x * x + y * y + z * z > 1e-12f)) return false;
  }
  return true;
}

// Every triangle its own three vertices with the face's normal.
void Unweld(std::vector<float>& p, std::vector<float>& uv, std::vector<std::uint32_t>& tri,
            std::vector<float>& n) {
  // Built apart from p and uv, which later triangles still read. A square of 4 vertices and 6
  // indices becomes 6 vertices, and its corners no longer share normals.
  std::vector<float> q, t;
  n.clear();
  q.reserve(tri.size() * 3);
  n.reserve(tri.size() * 3);
  if (!uv.empty()) t.reserve(tri.size() * 2);
  for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
    const float* a = &p[tri[i] * 3];
    const float* b = &p[tri[i + 1] * 3];
    const float* c = &p[tri[i + 2] * 3];
    double u[3], w[3];
    for (int k = 0; k < 3; ++k)
      u[k] = double{b[k]} - a[k], w[k] = double{c[k]} - a[k];
    // The cross product of the two sides from a points to where the corners run counter-clockwise.
    double f[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double len = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    // A triangle without area has no direction; it gets +z, since dividing by a zero length would
    // put NaN into the buffer.
    if (len > 0 && std::isfinite(len))
      for (double& k : f)
        k /= len;
    else
      f[0] = 0, f[1] = 0, f[2] = 1;
    for (int corner = 0; corner < 3; ++corner) {
      const std::uint32_t v = tri[i + corner];
      q.insert(q.end(), {p[v * 3], p[v * 3 + 1], p[v * 3 + 2]});
      n.insert(n.end(),
               {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2])});
      if (!uv.empty()) t.insert(t.end(), {uv[v * 2], uv[v * 2 + 1]});
    }
  }
  // The corners were written in index order, so index i now simply names vertex i.
  for (std::size_t i = 0; i < tri.size(); ++i)
    tri[i] = static_cast<std::uint32_t>(i);
  p = std::move(q);
  uv = std::move(t);
}

// The image as an sRGB texture with its smaller levels, repeating.
GLuint Texture(const RyxTexture& image) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, image.width, image.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, image.rgba.data());
  // Needs the full-size level uploaded above; without the smaller levels the mipmap filter set
  // next would leave the texture incomplete.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

// A unit sphere about the origin with its poles on the z axis. Each ring has slices + 1 vertices,
// the last at the place of the first, so a cell's right side is always j + 1 with no wrap.
void MakeSphere(Geometry& g, int slices, int stacks) {
  std::vector<float> p;
  std::vector<std::uint32_t> tri;
  for (int i = 0; i <= stacks; ++i) {
    const double theta = 3.14159265358979 * i / stacks;
    for (int j = 0; j <= slices; ++j) {
      const double phi = 2 * 3.14159265358979 * j / slices;
      p.push_back(static_cast<float>(std::sin(theta) * std::cos(phi)));
      p.push_back(static_cast<float>(std::sin(theta) * std::sin(phi)));
      p.push_back(static_cast<float>(std::cos(theta)));
    }
  }
  const auto at = [slices](int i, int j) {
    return static_cast<std::uint32_t>(i * (slices + 1) + j);
  };
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j) {
      // Counter-clockwise seen from outside.
      if (i != 0) tri.insert(tri.end(), {at(i, j), at(i + 1, j), at(i, j + 1)});
      // Each cell is two triangles, but at a pole one ring shrinks to a point and one of them
      // would have no area: the first row leaves out the upper one, the last row this one.
      if (i != stacks - 1) tri.insert(tri.end(), {at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)});
    }
  // On a unit sphere about the origin a position is also its normal, so p serves as both.
  g.Upload(p, p, {}, tri, {}, nullptr);
  g.singleSided = true;
}

void MakeCircle(Geometry& g) {
  std::vector<float> p;
  std::vector<std::uint32_t> lines;
  for (int i = 0; i < kCircleSegments; ++i) {
    const double a = 2 * 3.14159265358979 * i / kCircleSegments;
    p.insert(p.end(), {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f});
    lines.push_back(static_cast<std::uint32_t>(i));
    // The modulo closes the loop: the last segment joins vertex 95 to vertex 0.
    lines.push_back(static_cast<std::uint32_t>((i + 1) % kCircleSegments));
  }
  // With no triangles, Upload makes only the line part.
  g.Upload(p, {}, {}, {}, lines, nullptr);
}

}  // namespace

// The arrays are taken by value because Unweld may rewrite them. Handles already held are
// overwritten without being deleted, so call Free before uploading again.
void Geometry::Upload(std::vector<float> p, std::vector<float> n, std::vector<float> uv,
                      std::vector<std::uint32_t> tri, const std::vector<std::uint32_t>& edge,
                      const RyxTexture* image) {
  // Edges index the vertices as given: they keep them when the triangles are unwelded.
  if (!edge.empty()) {
    glGenVertexArrays(1, &lineVao);
    glBindVertexArray(lineVao);
    linePositions = Buffer(GL_ARRAY_BUFFER, p);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    lines = Buffer(GL_ELEMENT_ARRAY_BUFFER, edge);
    lineIndices = static_cast<GLsizei>(edge.size());
  }
  if (tri.empty()) {
    glBindVertexArray(0);
    return;
  }
  // Comes after the edge buffers, which need the positions in their given order, and before the
  // triangle buffers, which need the rewritten ones.
  if (!UsableNormals(n, p.size())) Unweld(p, uv, tri, n);
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  positions = Buffer(GL_ARRAY_BUFFER, p);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(0);
  normals = Buffer(GL_ARRAY_BUFFER, n);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(1);
  if (!uv.empty() && image != nullptr) {
    texCoords = Buffer(GL_ARRAY_BUFFER, uv);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(2);
    texture = Texture(*image);
  } else {
    // With its array off, attribute 2 reads one constant value for every vertex, set here to (0,
    // 0).
    glDisableVertexAttribArray(2);
    glVertexAttrib2f(2, 0, 0);
  }
  triangles = Buffer(GL_ELEMENT_ARRAY_BUFFER, tri);
  triangleIndices = static_cast<GLsizei>(tri.size());
  // Unbound so that a later element buffer binding does not change this object.
  glBindVertexArray(0);
}

// The reset at the end also clears the index counts and flags, so no deleted name stays behind.
void Geometry::Free() {
  const GLuint buffers[] = {positions, normals, texCoords, triangles, linePositions, lines};
  for (GLuint b : buffers)
    if (b != 0) glDeleteBuffers(1, &b);
  if (texture != 0) glDeleteTextures(1, &texture);
  if (vao != 0) glDeleteVertexArrays(1, &vao);
  if (lineVao != 0) glDeleteVertexArrays(1, &lineVao);
  *this = Geometry();
}

void FixedShapes::Make() {
  // The core profile draws only with a vertex array object bound, even when a draw takes no vertex
  // data; this one has no attributes.
  glGenVertexArrays(1, &emptyVao);
  MakeSphere(sphere, kSphereSlices, kSphereStacks);
  MakeSphere(coarseSphere, kCoarseSlices, kCoarseStacks);
  MakeCircle(circle);
}

void FixedShapes::Free() {
  sphere.Free();
  coarseSphere.Free();
  circle.Free();
  if (emptyVao != 0) glDeleteVertexArrays(1, &emptyVao);
  emptyVao = 0;
}

}  // namespace ryxtour::render

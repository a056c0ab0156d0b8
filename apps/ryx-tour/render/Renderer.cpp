#include "render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "render/GlProgram.h"
#include "render/MeshEdges.h"
#include "RyxVizViewer.h"
#include "render/Shaders.h"

namespace ryxtour::render {
namespace {

// Spheres: a fine mesh for large ones on screen, a coarse one below kCoarseSpherePixels
// of radius (most parts of a big scene), where the facets cannot be told apart.
constexpr int kSphereSlices = 64;
constexpr int kSphereStacks = 32;
constexpr int kCoarseSlices = 24;
constexpr int kCoarseStacks = 12;
constexpr double kCoarseSpherePixels = 40;
constexpr int kCircleSegments = 96;
constexpr float kEdgeDarkening = 0.25f;
// A ghost's edges: its opacity times this (faint, but its shape reads).
constexpr float kGhostEdgeStrength = 4.0f;
// The outline of the parts in focus amid ghosts: amber, against white parts, the
// ghosts' white and the dark background alike.
constexpr float kOutlineColor[4] = {1.0f, 0.62f, 0.05f, 1.0f};

using Mat4 = std::array<double, 16>;

Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 r{};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      double s = 0;
      for (int k = 0; k < 4; ++k)
        s += a[k * 4 + row] * b[c * 4 + k];
      r[c * 4 + row] = s;
    }
  return r;
}

std::array<float, 16> ToFloat(const Mat4& m) {
  std::array<float, 16> f{};
  for (int i = 0; i < 16; ++i)
    f[i] = static_cast<float>(m[i]);
  return f;
}

// The inverse transpose of the upper 3x3 of `m` (column-major), and its determinant.
std::array<float, 9> NormalMatrix(const Mat4& m, double* determinant) {
  const double a = m[0], b = m[4], c = m[8];
  const double d = m[1], e = m[5], f = m[9];
  const double g = m[2], h = m[6], i = m[10];
  const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const double D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
  const double G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
  const double det = a * A + b * B + c * C;
  *determinant = det;
  const double s = (std::fabs(det) > 1e-300 && std::isfinite(det)) ? 1 / det : 0;
  // The inverse is the transposed cofactor matrix over det, so its transpose is the
  // cofactor matrix (rows A B C, D E F, G H I) over det; stored here column by column.
  return {static_cast<float>(A * s), static_cast<float>(D * s), static_cast<float>(G * s),
          static_cast<float>(B * s), static_cast<float>(E * s), static_cast<float>(H * s),
          static_cast<float>(C * s), static_cast<float>(F * s), static_cast<float>(I * s)};
}

// Geometry on the GPU: positions, normals and texture coordinates, triangles, edge
// lines, and what is decided once per mesh: how its faces are culled, its texture.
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

  // `n` per vertex of `p`, or empty; `uv` per vertex or empty; `texture` or null.
  // Without usable normals the triangles get vertices of their own, each with its
  // face's normal (flat shading, decided here rather than for every fragment).
  void Upload(std::vector<float> p, std::vector<float> n, std::vector<float> uv,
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
      glDisableVertexAttribArray(2);
      glVertexAttrib2f(2, 0, 0);
    }
    triangles = Buffer(GL_ELEMENT_ARRAY_BUFFER, tri);
    triangleIndices = static_cast<GLsizei>(tri.size());
    glBindVertexArray(0);
  }
  void Free() {
    const GLuint buffers[] = {positions, normals, texCoords, triangles, linePositions, lines};
    for (GLuint b : buffers)
      if (b != 0) glDeleteBuffers(1, &b);
    if (texture != 0) glDeleteTextures(1, &texture);
    if (vao != 0) glDeleteVertexArrays(1, &vao);
    if (lineVao != 0) glDeleteVertexArrays(1, &lineVao);
    *this = Geometry();
  }

 private:
  template <class T>
  static GLuint Buffer(GLenum target, const std::vector<T>& data) {
    GLuint b = 0;
    glGenBuffers(1, &b);
    glBindBuffer(target, b);
    glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(),
                 GL_STATIC_DRAW);
    return b;
  }
  static bool UsableNormals(const std::vector<float>& n, std::size_t count) {
    if (n.size() != count) return false;
    for (std::size_t v = 0; v + 2 < n.size(); v += 3) {
      const float x = n[v], y = n[v + 1], z = n[v + 2];
      if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
      if (!(x * x + y * y + z * z > 1e-12f)) return false;
    }
    return true;
  }
  // Every triangle its own three vertices with the face's normal.
  static void Unweld(std::vector<float>& p, std::vector<float>& uv, std::vector<std::uint32_t>& tri,
                     std::vector<float>& n) {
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
      double f[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                     u[0] * w[1] - u[1] * w[0]};
      const double len = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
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
    for (std::size_t i = 0; i < tri.size(); ++i)
      tri[i] = static_cast<std::uint32_t>(i);
    p = std::move(q);
    uv = std::move(t);
  }
  // The image as an sRGB texture with its smaller levels, repeating.
  static GLuint Texture(const RyxTexture& image) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
  }
};

struct CachedMesh {
  std::weak_ptr<const RyxMesh> owner;
  Geometry geometry;
};

// A lit surface program and where its uniforms are.
struct SurfaceProgram {
  GLuint program = 0;
  GLint modelView = -1, projection = -1, normalMatrix = -1, ambient = -1, diffuse = -1,
        specular = -1, opacity = -1, seeThrough = -1, perspective = -1, baseColor = -1;

  bool Make(const char* prefix, std::string* error) {
    const std::string vertex = std::string(prefix) + shaders::kSurfaceVertex;
    const std::string fragment = std::string(prefix) + shaders::kSurfaceFragment;
    program = LinkProgram(vertex.c_str(), fragment.c_str(), error);
    if (program == 0) return false;
    const auto loc = [&](const char* name) { return glGetUniformLocation(program, name); };
    modelView = loc("uModelView"), projection = loc("uProjection");
    normalMatrix = loc("uNormalMatrix"), ambient = loc("uAmbient"), diffuse = loc("uDiffuse");
    specular = loc("uSpecular"), opacity = loc("uOpacity"), seeThrough = loc("uSeeThrough");
    perspective = loc("uPerspective"), baseColor = loc("uBaseColor");
    glUseProgram(program);
    if (baseColor >= 0) glUniform1i(baseColor, 0);
    glUseProgram(0);
    return true;
  }
};

}  // namespace

struct Renderer::Gpu {
  SurfaceProgram plain, textured;
  GLuint line = 0, background = 0, mask = 0, outline = 0, ghostComposite = 0;
  GLint maskModelView = -1, maskProjection = -1;
  GLint outlineMask = -1, outlineColor = -1, outlineWidth = -1;
  GLint lineModelView = -1, lineProjection = -1, lineColor = -1;
  GLint backgroundTop = -1, backgroundBottom = -1;
  GLuint emptyVao = 0;
  Geometry sphere;
  Geometry coarseSphere;
  Geometry circle;
  std::unordered_map<const RyxMesh*, CachedMesh> meshes;
  class FrameDraw;  // one frame's passes

  // Multisampled target and its resolved copy.
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  // The ghosts' layer, one sample a pixel: the nearest ghost surface of each pixel
  // with the ghosts' edges over it (premultiplied colours), and its depth.
  GLuint ghostFbo = 0, ghostColor = 0, ghostDepth = 0;
  GLuint fbo = 0, color = 0;
  // The coverage of the parts in focus, single-sampled, for their outline.
  GLuint maskFbo = 0, maskTexture = 0;
  int width = 0, height = 0, samples = 0;
  // Pixel-buffer objects of the pipelined read-back, used in turn; `reads` holds the
  // pending ones, oldest first, with the size each was read at.
  GLuint pixelBuffers[kReadsInFlight] = {};
  struct PendingRead {
    int buffer, width, height;
  };
  std::vector<PendingRead> reads;
  int nextBuffer = 0;

  ~Gpu() {
    for (auto& [key, mesh] : meshes)
      mesh.geometry.Free();
    sphere.Free();
    coarseSphere.Free();
    circle.Free();
    FreeTargets();
    if (pixelBuffers[0] != 0) glDeleteBuffers(kReadsInFlight, pixelBuffers);
    if (emptyVao != 0) glDeleteVertexArrays(1, &emptyVao);
    for (GLuint p :
         {plain.program, textured.program, line, background, mask, outline, ghostComposite})
      if (p != 0) glDeleteProgram(p);
  }

  void FreeTargets() {
    for (GLuint* rb : {&msColor, &msDepth, &color, &ghostDepth})
      if (*rb != 0) glDeleteRenderbuffers(1, rb), *rb = 0;
    for (GLuint* f : {&msFbo, &fbo, &maskFbo, &ghostFbo})
      if (*f != 0) glDeleteFramebuffers(1, f), *f = 0;
    for (GLuint* t : {&maskTexture, &ghostColor})
      if (*t != 0) glDeleteTextures(1, t), *t = 0;
    width = height = 0;
  }

  // A texture of w x h pixels that a pass draws into and a later pass reads pixel for
  // pixel (no filtering).
  static GLuint TargetTexture(GLenum internalFormat, GLenum format, int w, int h) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
  }

  bool MakeTargets(int w, int h, int wantedSamples, std::string* error) {
    if (w == width && h == height && msFbo != 0) return true;
    FreeTargets();
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::max(0, std::min(wantedSamples, static_cast<int>(maxSamples)));
    glGenRenderbuffers(1, &msColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &msDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    maskTexture = TargetTexture(GL_R8, GL_RED, w, h);
    glGenFramebuffers(1, &maskFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, maskFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, maskTexture, 0);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    ghostColor = TargetTexture(GL_RGBA8, GL_RGBA, w, h);
    glGenRenderbuffers(1, &ghostDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, ghostDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &ghostFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, ghostFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ghostColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ghostDepth);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    ok = ok && glGetError() == GL_NO_ERROR;
    if (!ok) {
      FreeTargets();
      *error = "no framebuffer of " + std::to_string(w) + "x" + std::to_string(h) +
               " pixels could be made";
      return false;
    }
    width = w;
    height = h;
    return true;
  }

  const Geometry& MeshGeometry(const std::shared_ptr<const RyxMesh>& mesh) {
    CachedMesh& entry = meshes[mesh.get()];
    // A new entry, or one whose mesh has ended (lock() gives null) and whose address a
    // new mesh now has.
    if (entry.owner.lock() != mesh) {
      entry.geometry.Free();
      entry.owner = mesh;
      entry.geometry.Upload(mesh->Positions(), mesh->Normals(), mesh->TexCoords(), mesh->Indices(),
                            FeatureEdges(*mesh), mesh->BaseColor().get());
      entry.geometry.singleSided = mesh->SingleSided() || IsClosedOutward(*mesh);
    }
    return entry.geometry;
  }

  void ForgetExpiredMeshes() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.owner.expired()) {
        it->second.geometry.Free();
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
  }
};

namespace {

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
      if (i != stacks - 1) tri.insert(tri.end(), {at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)});
    }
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
    lines.push_back(static_cast<std::uint32_t>((i + 1) % kCircleSegments));
  }
  g.Upload(p, {}, {}, {}, lines, nullptr);
}

// The model matrix of the unit circle in the xy plane drawn as `item`'s silhouette.
Mat4 SilhouetteModel(const DrawItem& item, const ViewProjection& camera) {
  std::array<double, 3> c = item.center;
  double r = item.radius;
  std::array<double, 3> n;
  if (camera.perspective) {
    std::array<double, 3> toEye{camera.eye[0] - c[0], camera.eye[1] - c[1], camera.eye[2] - c[2]};
    const double d2 = toEye[0] * toEye[0] + toEye[1] * toEye[1] + toEye[2] * toEye[2];
    const double d = std::sqrt(d2);
    if (d > r && d > 0) {
      for (int k = 0; k < 3; ++k) {
        c[k] += toEye[k] * (r * r / d2);
        n[k] = toEye[k] / d;
      }
      r *= std::sqrt(1 - r * r / d2);
    } else {
      n = {-camera.forward[0], -camera.forward[1], -camera.forward[2]};
    }
  } else {
    n = {-camera.forward[0], -camera.forward[1], -camera.forward[2]};
  }
  // Two unit axes perpendicular to n.
  std::array<double, 3> helper =
      std::fabs(n[2]) < 0.9 ? std::array<double, 3>{0, 0, 1} : std::array<double, 3>{1, 0, 0};
  std::array<double, 3> a{n[1] * helper[2] - n[2] * helper[1], n[2] * helper[0] - n[0] * helper[2],
                          n[0] * helper[1] - n[1] * helper[0]};
  const double an = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  for (double& k : a)
    k /= an;
  const std::array<double, 3> b{n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2],
                                n[0] * a[1] - n[1] * a[0]};
  return {a[0] * r, a[1] * r, a[2] * r, 0, b[0] * r, b[1] * r, b[2] * r, 0,
          n[0],     n[1],     n[2],     0, c[0],     c[1],     c[2],     1};
}

double ViewDepth(const ViewProjection& camera, const std::array<double, 3>& p) {
  return (p[0] - camera.eye[0]) * camera.forward[0] + (p[1] - camera.eye[1]) * camera.forward[1] +
         (p[2] - camera.eye[2]) * camera.forward[2];
}

}  // namespace

FrameScene CaptureFrame(const RyxVizViewer& viewer, int width, int height,
                        const RenderSettings& settings, const Sphere* focus) {
  FrameScene frame;
  const Ryx3DViewpoint& viewpoint = viewer.GetMain3DViewpoint();
  frame.list = CollectDrawList(viewpoint, settings.edgesEverywhere);
  ViewerShape shape;
  viewer.GetGraphicSize(&shape.width, &shape.height);
  shape.pixelAspect = viewer.GetSupport()->GetPixelAspect();
  frame.matrices = MakeViewProjection(viewpoint, shape, width, height, frame.list.center,
                                      frame.list.radius, focus);
  return frame;
}

std::unique_ptr<Renderer> Renderer::Create(const RenderSettings& settings, std::string* error) {
  std::unique_ptr<Renderer> r(new Renderer());
  r->settings_ = settings;
  r->gpu_ = std::make_unique<Gpu>();
  Gpu& g = *r->gpu_;
  if (epoxy_gl_version() < 33) {
    *error = "the OpenGL context is older than 3.3";
    return nullptr;
  }
  if (!g.plain.Make(shaders::kSurfacePlain, error)) return nullptr;
  if (!g.textured.Make(shaders::kSurfaceTextured, error)) return nullptr;
  g.line = LinkProgram(shaders::kLineVertex, shaders::kLineFragment, error);
  if (g.line == 0) return nullptr;
  g.background = LinkProgram(shaders::kBackgroundVertex, shaders::kBackgroundFragment, error);
  if (g.background == 0) return nullptr;
  g.mask = LinkProgram(shaders::kLineVertex, shaders::kMaskFragment, error);
  if (g.mask == 0) return nullptr;
  g.outline = LinkProgram(shaders::kOutlineVertex, shaders::kOutlineFragment, error);
  if (g.outline == 0) return nullptr;
  g.ghostComposite = LinkProgram(shaders::kOutlineVertex, shaders::kGhostCompositeFragment, error);
  if (g.ghostComposite == 0) return nullptr;
  g.lineModelView = glGetUniformLocation(g.line, "uModelView");
  g.lineProjection = glGetUniformLocation(g.line, "uProjection");
  g.lineColor = glGetUniformLocation(g.line, "uColor");
  g.backgroundTop = glGetUniformLocation(g.background, "uTop");
  g.backgroundBottom = glGetUniformLocation(g.background, "uBottom");
  g.maskModelView = glGetUniformLocation(g.mask, "uModelView");
  g.maskProjection = glGetUniformLocation(g.mask, "uProjection");
  g.outlineMask = glGetUniformLocation(g.outline, "uMask");
  g.outlineColor = glGetUniformLocation(g.outline, "uColor");
  g.outlineWidth = glGetUniformLocation(g.outline, "uWidth");
  glUseProgram(g.outline);
  glUniform1i(g.outlineMask, 0);
  glUseProgram(g.ghostComposite);
  glUniform1i(glGetUniformLocation(g.ghostComposite, "uLayer"), 0);
  glUseProgram(0);
  glGenVertexArrays(1, &g.emptyVao);
  MakeSphere(g.sphere, kSphereSlices, kSphereStacks);
  MakeSphere(g.coarseSphere, kCoarseSlices, kCoarseStacks);
  MakeCircle(g.circle);
  GLint renderbuffer = 0, viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  r->maxSize_ = std::min({static_cast<int>(renderbuffer), static_cast<int>(viewport[0]),
                          static_cast<int>(viewport[1])});
  if (glGetError() != GL_NO_ERROR) {
    *error = "the OpenGL context failed to set up the renderer";
    return nullptr;
  }
  return r;
}

Renderer::~Renderer() = default;

void Renderer::Finish() const {
  glFinish();
}

std::size_t Renderer::CachedMeshCount() const {
  return gpu_->meshes.size();
}

// One frame drawn pass by pass into the multisampled target. Each pass sets the GL
// state it needs; the items are sorted once into what each pass draws.
class Renderer::Gpu::FrameDraw {
 public:
  FrameDraw(Gpu& gpu, const RenderSettings& settings, const FrameScene& frame, int width,
            int height)
      : g_(gpu),
        settings_(settings),
        view_(frame.matrices),
        items_(frame.list.items),
        projection_(ToFloat(frame.matrices.projection)),
        width_(width),
        height_(height) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const Look& look = items_[i].look;
      if (look.seeThrough && look.opacity < 1.0f)
        ghosts_.push_back(i);
      else if (look.opacity < 1.0f)
        translucent_.push_back(i);
      else
        opaque_.push_back(i);
    }
    // The parts in focus: the solid ones amid ghosts.
    if (!ghosts_.empty())
      for (std::size_t i = 0; i < items_.size(); ++i)
        if (!items_[i].look.seeThrough) focus_.push_back(i);
  }

  void Run() {
    Clear();
    OpaqueSurfaces();
    Background();
    TranslucentSurfaces();
    if (!ghosts_.empty()) {
      GhostSurfaces();
      GhostEdges();
      GhostComposite();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (!focus_.empty()) FocusOutline();
    Resolve();
  }

 private:
  // The radius of a sphere on screen, in pixels.
  double ScreenRadius(const DrawItem& item) const {
    if (!view_.perspective) return item.radius / view_.halfHeight * height_ / 2;
    const double depth = ViewDepth(view_, item.center);
    if (depth <= item.radius) return 1e9;  // the eye is inside or next to it
    return item.radius / (depth * view_.tanHalfHeight) * height_ / 2;
  }

  const Geometry& GeometryOf(const DrawItem& item) {
    if (item.mesh != nullptr) return g_.MeshGeometry(item.mesh);
    return ScreenRadius(item) < kCoarseSpherePixels ? g_.coarseSphere : g_.sphere;
  }

  // Which faces of `geo` to leave out: the back faces of a single-sided mesh always,
  // the front or back faces when asked (`cull`, GL_FRONT or GL_BACK; 0 none); `det`
  // is the determinant of the model-view matrix (negative: the winding flips).
  static void SetCulling(const Geometry& geo, GLenum cull, double det) {
    if (cull == 0 && geo.singleSided) cull = GL_BACK;
    if (cull == GL_FRONT && geo.singleSided) cull = GL_FRONT_AND_BACK;
    if (cull != 0) {
      glEnable(GL_CULL_FACE);
      glCullFace(cull);
      glFrontFace(det < 0 ? GL_CW : GL_CCW);
    } else {
      glDisable(GL_CULL_FACE);
    }
  }

  void Surface(const DrawItem& item, GLenum cull) {
    const Geometry& geo = GeometryOf(item);
    if (geo.triangleIndices == 0) return;
    const Mat4 modelView = Multiply(view_.view, item.model);
    double det = 0;
    const std::array<float, 9> normal = NormalMatrix(modelView, &det);
    SetCulling(geo, cull, det);
    const std::array<float, 16> mv = ToFloat(modelView);
    const bool textured = geo.texture != 0 && item.look.ownTexture;
    const SurfaceProgram& u = textured ? g_.textured : g_.plain;
    glUseProgram(u.program);
    glUniformMatrix4fv(u.modelView, 1, GL_FALSE, mv.data());
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, projection_.data());
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, normal.data());
    glUniform3fv(u.ambient, 1, item.look.ambient.data());
    glUniform3fv(u.diffuse, 1, item.look.diffuse.data());
    glUniform3fv(u.specular, 1, item.look.specular.data());
    glUniform1f(u.opacity, item.look.opacity);
    glUniform1i(u.seeThrough, item.look.seeThrough ? 1 : 0);
    glUniform1i(u.perspective, view_.perspective ? 1 : 0);
    if (textured) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, geo.texture);
    }
    glBindVertexArray(geo.vao);
    glDrawElements(GL_TRIANGLES, geo.triangleIndices, GL_UNSIGNED_INT, nullptr);
  }

  // The item's edge lines (a sphere's: its silhouette circle) in `color`.
  void Lines(const DrawItem& item, const float color[4]) {
    const Geometry* geo = &g_.circle;
    Mat4 model;
    if (item.mesh != nullptr) {
      geo = &g_.MeshGeometry(item.mesh);
      model = item.model;
    } else {
      model = SilhouetteModel(item, view_);
    }
    if (geo->lineIndices == 0) return;
    const std::array<float, 16> mv = ToFloat(Multiply(view_.view, model));
    glDisable(GL_CULL_FACE);
    glUseProgram(g_.line);
    glUniformMatrix4fv(g_.lineModelView, 1, GL_FALSE, mv.data());
    glUniformMatrix4fv(g_.lineProjection, 1, GL_FALSE, projection_.data());
    glUniform4fv(g_.lineColor, 1, color);
    glBindVertexArray(geo->lineVao);
    glDrawElements(GL_LINES, geo->lineIndices, GL_UNSIGNED_INT, nullptr);
  }

  // The edges its style asks for: dark over shaded surfaces, in its colour alone.
  void StyleEdges(const DrawItem& item) {
    if (item.look.style == DrawStyle::Shaded) return;
    const float k = item.look.style == DrawStyle::EdgesOnly ? 1.0f : kEdgeDarkening;
    const float color[4] = {item.look.diffuse[0] * k, item.look.diffuse[1] * k,
                            item.look.diffuse[2] * k, item.look.opacity};
    Lines(item, color);
  }

  void Clear() {
    glBindFramebuffer(GL_FRAMEBUFFER, g_.msFbo);
    glViewport(0, 0, width_, height_);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearDepth(1.0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
  }

  // Opaque surfaces, pushed back a little so that edges drawn on them win the depth
  // test; then their edges. Leaves the polygon offset on.
  void OpaqueSurfaces() {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    for (std::size_t i : opaque_)
      if (items_[i].look.style != DrawStyle::EdgesOnly) Surface(items_[i], 0);
    for (std::size_t i : opaque_)
      StyleEdges(items_[i]);
  }

  // One triangle over the whole target (its vertex shader places it), in the program
  // in use, reading `texture` (none when 0).
  void FullScreenTriangle(GLuint texture = 0) {
    if (texture != 0) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, texture);
    }
    glBindVertexArray(g_.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (texture != 0) glBindTexture(GL_TEXTURE_2D, 0);
  }

  // The background where no opaque surface is. Leaves depth writes off.
  void Background() {
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(g_.background);
    glUniform3fv(g_.backgroundTop, 1, settings_.backgroundTop.data());
    glUniform3fv(g_.backgroundBottom, 1, settings_.backgroundBottom.data());
    FullScreenTriangle();
  }

  // Translucent parts, farthest first, without writing depth, each its back faces
  // first (unless single-sided), then its front faces. Leaves blending on.
  void TranslucentSurfaces() {
    std::vector<double> depth(items_.size());
    for (std::size_t i : translucent_)
      depth[i] = ViewDepth(view_, items_[i].center);
    std::stable_sort(translucent_.begin(), translucent_.end(),
                     [&](std::size_t a, std::size_t b) { return depth[a] > depth[b]; });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A see-through copy that coincides with a solid part (the leaf in focus and its
    // ghost in the scene) stays behind it rather than fighting it for the depth.
    glPolygonOffset(2.0f, 16.0f);
    for (std::size_t i : translucent_) {
      const DrawItem& item = items_[i];
      if (item.look.style != DrawStyle::EdgesOnly) {
        Surface(item, GL_FRONT);  // back faces
        Surface(item, GL_BACK);   // front faces
      }
      StyleEdges(item);
    }
  }

  // Ghosts: only the nearest ghost surface of each pixel is blended, so that the
  // layers of a ghosted assembly do not add up to fog. They are faint, so they are
  // drawn at one sample a pixel into a layer of their own (a quarter of the samples at
  // 4x multisampling; the steps along a ghost's border are too faint to see), over
  // the depth of what is drawn already: the nearest ghost surface of each pixel wins
  // the depth test and replaces what the layer held, its colour premultiplied by its
  // opacity.
  void GhostSurfaces() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g_.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_.ghostFbo);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, g_.ghostFbo);
    const float none[4] = {0, 0, 0, 0};
    glClearBufferfv(GL_COLOR, 0, none);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ZERO, GL_ONE, GL_ZERO);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    for (std::size_t i : ghosts_)
      if (items_[i].look.style != DrawStyle::EdgesOnly) Surface(items_[i], GL_BACK);
    glDepthMask(GL_FALSE);
  }

  // The ghosts' own edges, drawn faintly over the layer where no nearer surface hides
  // them, so that the ghosted shapes still read. Plain lines: at their faintness the
  // steps of the layer's single sample hardly show, and smooth ones cost llvmpipe
  // several times as much (on the engine about as much as the ghost surfaces' pass).
  void GhostEdges() {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LEQUAL);
    for (std::size_t i : ghosts_) {
      const Look& look = items_[i].look;
      const float color[4] = {look.diffuse[0], look.diffuse[1], look.diffuse[2],
                              std::min(1.0f, look.opacity * kGhostEdgeStrength)};
      if (look.style == DrawStyle::EdgesOnly)
        StyleEdges(items_[i]);
      else
        Lines(items_[i], color);
    }
  }

  // The layer blended over the picture (every sample of a pixel alike).
  void GhostComposite() {
    glBindFramebuffer(GL_FRAMEBUFFER, g_.msFbo);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g_.ghostComposite);
    FullScreenTriangle(g_.ghostColor);
    glEnable(GL_DEPTH_TEST);
  }

  // The coverage of the parts in focus, flat, into the single-sampled mask.
  void FocusMask() {
    glBindFramebuffer(GL_FRAMEBUFFER, g_.maskFbo);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(g_.mask);
    glUniformMatrix4fv(g_.maskProjection, 1, GL_FALSE, projection_.data());
    for (std::size_t i : focus_) {
      const Geometry& geo = GeometryOf(items_[i]);
      if (geo.triangleIndices == 0) continue;
      const std::array<float, 16> mv = ToFloat(Multiply(view_.view, items_[i].model));
      glUniformMatrix4fv(g_.maskModelView, 1, GL_FALSE, mv.data());
      glBindVertexArray(geo.vao);
      glDrawElements(GL_TRIANGLES, geo.triangleIndices, GL_UNSIGNED_INT, nullptr);
    }
  }

  // The box on screen of the focus's spheres, `margin` pixels wider, in GL's window
  // coordinates (x0, y0, x1, y1; rows from the bottom); the whole picture when a
  // sphere reaches behind the eye.
  std::array<int, 4> FocusBox(int margin) const {
    double box[4] = {1e300, 1e300, -1e300, -1e300};  // x0, y0, x1, y1 in pixels, y down
    for (std::size_t i : focus_) {
      const DrawItem& item = items_[i];
      for (int corner = 0; corner < 8; ++corner) {
        const std::array<double, 3> p = {
            item.center[0] + (corner & 1 ? item.radius : -item.radius),
            item.center[1] + (corner & 2 ? item.radius : -item.radius),
            item.center[2] + (corner & 4 ? item.radius : -item.radius)};
        double x = 0, y = 0;
        if (!ProjectToPixel(view_, width_, height_, p, &x, &y) || !std::isfinite(x) ||
            !std::isfinite(y))
          return {0, 0, width_, height_};
        box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
      }
    }
    const auto down = [](double v) { return static_cast<int>(std::floor(std::max(v, -1e9))); };
    const auto up = [](double v) { return static_cast<int>(std::ceil(std::min(v, 1e9))); };
    // Pixel rows count down from the top; GL's from the bottom.
    return {std::max(0, down(box[0]) - margin), std::max(0, height_ - up(box[3]) - margin),
            std::min(width_, up(box[2]) + margin),
            std::min(height_, height_ - down(box[1]) + margin)};
  }

  // The parts in focus amid ghosts get an outline on top of everything; its pass runs
  // only around them.
  void FocusOutline() {
    FocusMask();
    glBindFramebuffer(GL_FRAMEBUFFER, g_.msFbo);
    const int outlineWidth = std::max(1, (height_ + 120) / 240);
    const std::array<int, 4> box = FocusBox(outlineWidth + 2);
    if (box[2] > box[0] && box[3] > box[1]) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(box[0], box[1], box[2] - box[0], box[3] - box[1]);
      glUseProgram(g_.outline);
      glUniform4fv(g_.outlineColor, 1, kOutlineColor);
      glUniform1i(g_.outlineWidth, outlineWidth);
      FullScreenTriangle(g_.maskTexture);
      glDisable(GL_SCISSOR_TEST);
    }
    glEnable(GL_DEPTH_TEST);
  }

  // The GL state back to its defaults, the picture resolved into the single-sampled
  // target.
  void Resolve() {
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g_.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_.fbo);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  Gpu& g_;
  const RenderSettings& settings_;
  const ViewProjection& view_;
  const std::vector<DrawItem>& items_;
  const std::array<float, 16> projection_;
  const int width_, height_;
  // Indices into items_: what each pass draws.
  std::vector<std::size_t> opaque_, translucent_, ghosts_, focus_;
};

bool Renderer::Draw(const FrameScene& frame, int width, int height, std::string* error) {
  Gpu& g = *gpu_;
  if (width <= 0 || height <= 0 || width > maxSize_ || height > maxSize_) {
    *error = "a frame of " + std::to_string(width) + "x" + std::to_string(height) +
             " pixels cannot be drawn (1 to " + std::to_string(maxSize_) + " per side)";
    return false;
  }
  if (!g.MakeTargets(width, height, settings_.samples, error)) return false;
  g.ForgetExpiredMeshes();
  ++framesDrawn_;
  Gpu::FrameDraw(g, settings_, frame, width, height).Run();
  if (glGetError() == GL_OUT_OF_MEMORY) {
    *error = "the GL implementation ran out of memory drawing the frame";
    return false;
  }
  return true;
}

Image Renderer::Read() const {
  const Gpu& g = *gpu_;
  Image image(g.width, g.height);
  if (g.fbo == 0) return image;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> rows(image.rgba.size());
  glReadPixels(0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  const std::size_t stride = static_cast<std::size_t>(g.width) * 4;
  for (int y = 0; y < g.height; ++y)
    std::copy_n(&rows[(static_cast<std::size_t>(g.height - 1 - y)) * stride], stride,
                &image.rgba[static_cast<std::size_t>(y) * stride]);
  return image;
}

bool Renderer::StartRead(Image* overflow) {
  Gpu& g = *gpu_;
  if (g.fbo == 0) return false;
  Image dropped;  // the oldest read, when the caller keeps none
  const bool took = static_cast<int>(g.reads.size()) == kReadsInFlight &&
                    TakeRead(overflow != nullptr ? overflow : &dropped);
  if (g.pixelBuffers[0] == 0) glGenBuffers(kReadsInFlight, g.pixelBuffers);
  const int buffer = g.nextBuffer;
  g.nextBuffer = (g.nextBuffer + 1) % kReadsInFlight;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, g.pixelBuffers[buffer]);
  glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(g.width) * g.height * 4, nullptr,
               GL_STREAM_READ);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glFlush();  // the GL starts on it now, not when it is next waited for
  g.reads.push_back(Gpu::PendingRead{buffer, g.width, g.height});
  return took;
}

bool Renderer::TakeRead(Image* image) {
  Gpu& g = *gpu_;
  if (g.reads.empty()) return false;
  const Gpu::PendingRead read = g.reads.front();
  g.reads.erase(g.reads.begin());
  *image = Image(read.width, read.height);
  const std::size_t stride = static_cast<std::size_t>(read.width) * 4;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, g.pixelBuffers[read.buffer]);
  const auto* rows = static_cast<const std::uint8_t*>(glMapBufferRange(
      GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(stride * read.height), GL_MAP_READ_BIT));
  if (rows != nullptr) {
    for (int y = 0; y < read.height; ++y)
      std::copy_n(&rows[static_cast<std::size_t>(read.height - 1 - y) * stride], stride,
                  &image->rgba[static_cast<std::size_t>(y) * stride]);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  return true;
}

int Renderer::PendingReads() const {
  return static_cast<int>(gpu_->reads.size());
}

void Renderer::Present(int width, int height) const {
  const Gpu& g = *gpu_;
  if (g.fbo == 0) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const bool same = width == g.width && height == g.height;
  glBlitFramebuffer(0, 0, g.width, g.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace ryxtour::render

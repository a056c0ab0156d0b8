// The floor a renderer of the viewer is measured against: the least that drawing the
// same triangles from the same camera costs on this GL. One vertex and index buffer
// per mesh, uploaded once; a plain lit shader (headlight, the mesh's own normals); a
// cleared background; the same size and multisampling as the renderer, resolved and
// read back into memory. Translucent items are blended without writing depth, after
// the opaque ones, unsorted, their front faces only (as ghosts are drawn). Nothing
// else: no edges, no styles, no checks.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/Renderer.h"

namespace floor_renderer {

using ryxtour::render::DrawList;
using ryxtour::render::FrameScene;

// Works in eye space, where the camera is at the origin, so the fragment shader can take
// -vPosition as the direction to the eye. The normal is turned by the upper 3x3 of the model-view
// matrix, which keeps it perpendicular to the surface under rotation and uniform scale.
inline const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModelView;
uniform mat4 uProjection;
out vec3 vNormal;
out vec3 vPosition;
void main() {
  vec4 p = uModelView * vec4(aPosition, 1.0);
  vPosition = p.xyz;
  vNormal = mat3(uModelView) * aNormal;
  gl_Position = uProjection * p;
}
)";
inline const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vPosition;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  float facing = abs(dot(normalize(vNormal), normalize(-vPosition)));
  fragColor = vec4(uColor.rgb * (0.3 + 0.7 * facing), uColor.a);
}
)";

// Draws with raw GL objects that it owns, so a GL context must be current from construction to
// destruction. Upload must have seen a mesh before Draw is given a frame that uses it. Draw
// renders into the multisampled framebuffer, resolves that into the single-sampled one and reads
// the result into pixels_.
class FloorRenderer {
 public:
  FloorRenderer(int width, int height, int samples) : width_(width), height_(height) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // The program keeps attached shaders alive, so they are only marked here and go away with it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    // Locations exist only once the program is linked.
    modelView_ = glGetUniformLocation(program_, "uModelView");
    projection_ = glGetUniformLocation(program_, "uProjection");
    color_ = glGetUniformLocation(program_, "uColor");
    glGenRenderbuffers(2, msBuffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, msBuffers_[0]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msBuffers_[1]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &msFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msBuffers_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msBuffers_[1]);
    // glReadPixels cannot read a multisampled framebuffer, hence this second one. It has no depth
    // buffer, since only colour is copied into it.
    glGenRenderbuffers(1, &color_buffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_buffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_buffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Four bytes per pixel, so 800 by 600 takes 1,920,000. The cast comes first so that the
    // product is computed in size_t.
    pixels_.resize(static_cast<std::size_t>(width) * height * 4);
  }
  ~FloorRenderer() {
    for (auto& [mesh, b] : meshes_) {
      glDeleteVertexArrays(1, &b.vao);
      glDeleteBuffers(3, b.buffers);
    }
    glDeleteFramebuffers(1, &msFbo_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(2, msBuffers_);
    glDeleteRenderbuffers(1, &color_buffer_);
    glDeleteProgram(program_);
  }

  // Uploads the meshes of `list` (once each).
  void Upload(const DrawList& list) {
    for (const auto& item : list.items) {
      // Meshes are known by address, so items that share one share its buffers. A mesh must keep
      // its address and its data after its upload, because it is not sent again.
      if (item.mesh == nullptr || meshes_.count(item.mesh.get()) != 0) continue;
      Buffers& b = meshes_[item.mesh.get()];
      glGenVertexArrays(1, &b.vao);
      glBindVertexArray(b.vao);
      glGenBuffers(3, b.buffers);
      const auto& p = item.mesh->Positions();
      glBindBuffer(GL_ARRAY_BUFFER, b.buffers[0]);
      // The sizes count single numbers of four bytes, three to a vertex: 100 vertices make 300
      // numbers and 1200 bytes.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.size() * 4), p.data(), GL_STATIC_DRAW);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
      glEnableVertexAttribArray(0);
      // Copied so that it can be padded to the length of the positions; a shorter buffer would let
      // the draw read past its end.
      std::vector<float> n = item.mesh->Normals();
      n.resize(p.size(), 0.0f);  // a mesh without normals draws unlit
      glBindBuffer(GL_ARRAY_BUFFER, b.buffers[1]);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n.size() * 4), n.data(), GL_STATIC_DRAW);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
      glEnableVertexAttribArray(1);
      const auto& t = item.mesh->Indices();
      // This binding is recorded in the vertex array, so it must be made while that is bound. Draw
      // then needs to bind only the vertex array.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.buffers[2]);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(t.size() * 4), t.data(),
                   GL_STATIC_DRAW);
      b.count = static_cast<GLsizei>(t.size());
      glBindVertexArray(0);
    }
  }

  // Draws `frame` and reads the pixels back.
  const std::vector<std::uint8_t>& Draw(const FrameScene& frame) {
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glViewport(0, 0, width_, height_);
    // Each state that the drawing relies on is set here, since other code on the same context may
    // have left it different.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Must come before the clear, because glClear leaves depth untouched while depth writes are
    // off.
    glDepthMask(GL_TRUE);
    glClearColor(0.2f, 0.2f, 0.24f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program_);
    const std::array<float, 16> projection = ToFloat(frame.matrices.projection);
    glUniformMatrix4fv(projection_, 1, GL_FALSE, projection.data());
    // Pass 0 draws the opaque items and pass 1 the translucent ones, which need the opaque colours
    // and depths already in place.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        // The faces turned to the eye only, as a ghost shows them.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Translucent faces are still tested against the opaque depth, but do not hide one
        // another.
        glDepthMask(GL_FALSE);
      }
      for (const auto& item : frame.list.items) {
        // An opacity of 1.0 puts the item in pass 0, and 0.4 in pass 1.
        const bool translucent = item.look.opacity < 1.0f;
        if (item.mesh == nullptr || translucent != (pass == 1)) continue;
        // Throws std::out_of_range for a mesh that was not uploaded.
        const Buffers& b = meshes_.at(item.mesh.get());
        // Multiplied in double and rounded afterwards, so that large view and model translations
        // that nearly cancel keep their digits.
        const std::array<float, 16> mv = ToFloat(Multiply(frame.matrices.view, item.model));
        glUniformMatrix4fv(modelView_, 1, GL_FALSE, mv.data());
        glUniform4f(color_, item.look.diffuse[0], item.look.diffuse[1], item.look.diffuse[2],
                    item.look.opacity);
        glBindVertexArray(b.vao);
        glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
      }
    }
    // Turns depth writes back on and switches off what pass 1 enabled.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    // The blit averages the samples into one per pixel. Both rectangles must have the same size,
    // as GL does not scale a multisampled source.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // Rows are stored without padding, as pixels_ is sized. With an alignment of 8, a width of 3
    // would take 16 bytes a row instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The caller gets a reference to the member, which the next Draw overwrites. Rows run from the
    // bottom of the image upwards.
    return pixels_;
  }

 private:
  // The buffers hold positions, normals and indices, in that order. The count is of indices, three
  // to a triangle.
  struct Buffers {
    GLuint vao = 0;
    GLuint buffers[3] = {0, 0, 0};
    GLsizei count = 0;
  };
  using Mat4 = std::array<double, 16>;
  // Column-major, as GL expects: row and column sit at column * 4 + row. The result applies b
  // first, then a. For x translations of 2 in a and 3 in b, r[12] is 1 * 3 + 2 * 1 = 5.
  static Mat4 Multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        double s = 0;
        for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
        r[c * 4 + row] = s;
      }
    return r;
  }
  static std::array<float, 16> ToFloat(const Mat4& m) {
    std::array<float, 16> f{};
    for (int i = 0; i < 16; ++i) f[i] = static_cast<float>(m[i]);
    return f;
  }
  static GLuint Compile(GLenum kind, const char* source) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
  }

  int width_, height_;
  GLuint program_ = 0;
  GLint modelView_ = -1, projection_ = -1, color_ = -1;
  GLuint msBuffers_[2] = {0, 0}, msFbo_ = 0, color_buffer_ = 0, fbo_ = 0;
  std::unordered_map<const RyxMesh*, Buffers> meshes_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace floor_renderer

/*
 * Compiles a vertex and a fragment shader and links them into a program, stopping at the first
 * failure with the driver's log; whatever was made on the way is deleted before returning 0.
 */
#include "render/GlProgram.h"

namespace ryxtour::render {
namespace {

GLuint Compile(GLenum type, const char* source, std::string* log) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    char text[1024] = {};
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    *log = text;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint LinkProgram(const char* vertex, const char* fragment, std::string* error) {
  std::string log;
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, &log);
  // Tried only when the vertex shader compiled, so the log holds the text of one failure.
  GLuint fs = vs != 0 ? Compile(GL_FRAGMENT_SHADER, fragment, &log) : 0;
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    *error = "a shader does not compile: " + log;
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader only marks it: GL keeps it until the program it is attached to
  // goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    char text[1024] = {};
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    *error = std::string("a shader program does not link: ") + text;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace ryxtour::render

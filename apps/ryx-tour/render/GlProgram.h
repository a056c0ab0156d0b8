// Building a GL program from the source of a vertex and a fragment shader, for the
// renderer and the window's overlay. Needs a current GL context (GlContext.h or a
// window's).
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace ryxtour::render {

// The linked program of the two sources, or 0 with `error` set to what the driver said
// ("a shader does not compile: …", "a shader program does not link: …"). The shaders
// themselves are deleted once linked; the caller owns the program (glDeleteProgram).
GLuint LinkProgram(const char* vertex, const char* fragment, std::string* error);

}  // namespace ryxtour::render

/*
 * Links the renderer's seven GL programs and notes where their uniforms are; a GL context must be
 * current. ShaderSet::Make stops at the first program that fails, and those linked by then stay in
 * their members, where Free finds them by their nonzero names. Samplers are set to texture unit 0
 * here, once, as a program object keeps its uniform values.
 */
#include "render/ShaderSet.h"

#include "render/GlProgram.h"
#include "render/Shaders.h"

namespace ryxtour::render {

bool SurfaceProgram::Make(const char* prefix, std::string* error) {
  // The prefix goes first: it holds the `#version` line, which must come before any other code,
  // and the `TEXTURED` define that both stages test.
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
  // The plain variant declares no uBaseColor, so its location is -1. glUniform1i writes to the
  // program in use, hence the glUseProgram around it.
  if (baseColor >= 0) glUniform1i(baseColor, 0);
  glUseProgram(0);
  return true;
}

bool ShaderSet::Make(std::string* error) {
  if (!plain.Make(shaders::kSurfacePlain, error)) return false;
  if (!textured.Make(shaders::kSurfaceTextured, error)) return false;
  line = LinkProgram(shaders::kLineVertex, shaders::kLineFragment, error);
  if (line == 0) return false;
  background = LinkProgram(shaders::kBackgroundVertex, shaders::kBackgroundFragment, error);
  if (background == 0) return false;
  // The line's vertex shader again, so that the mask covers the positions the surfaces get.
  mask = LinkProgram(shaders::kLineVertex, shaders::kMaskFragment, error);
  if (mask == 0) return false;
  outline = LinkProgram(shaders::kOutlineVertex, shaders::kOutlineFragment, error);
  if (outline == 0) return false;
  ghostComposite = LinkProgram(shaders::kOutlineVertex, shaders::kGhostCompositeFragment, error);
  if (ghostComposite == 0) return false;
  lineModelView = glGetUniformLocation(line, "uModelView");
  lineProjection = glGetUniformLocation(line, "uProjection");
  lineColor = glGetUniformLocation(line, "uColor");
  backgroundTop = glGetUniformLocation(background, "uTop");
  backgroundBottom = glGetUniformLocation(background, "uBottom");
  maskModelView = glGetUniformLocation(mask, "uModelView");
  maskProjection = glGetUniformLocation(mask, "uProjection");
  outlineMask = glGetUniformLocation(outline, "uMask");
  outlineColor = glGetUniformLocation(outline, "uColor");
  outlineWidth = glGetUniformLocation(outline, "uWidth");
  glUseProgram(outline);
  glUniform1i(outlineMask, 0);
  glUseProgram(ghostComposite);
  glUniform1i(glGetUniformLocation(ghostComposite, "uLayer"), 0);
  glUseProgram(0);
  return true;
}

void ShaderSet::Free() {
  // Zeroing each name makes a second call do nothing.
  for (GLuint* p :
       {&plain.program, &textured.program, &line, &background, &mask, &outline, &ghostComposite})
    if (*p != 0) glDeleteProgram(*p), *p = 0;
}

}  // namespace ryxtour::render

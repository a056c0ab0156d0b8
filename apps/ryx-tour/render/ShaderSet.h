// The renderer's GL programs (sources in Shaders.h) and where their uniforms are,
// linked once on the renderer's context.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace ryxtour::render {

// A lit surface program and where its uniforms are.
struct SurfaceProgram {
  GLuint program = 0;
  GLint modelView = -1, projection = -1, normalMatrix = -1, ambient = -1, diffuse = -1,
        specular = -1, opacity = -1, seeThrough = -1, perspective = -1, baseColor = -1;

  // The surface shaders after `prefix` (shaders::kSurfacePlain or kSurfaceTextured).
  bool Make(const char* prefix, std::string* error);
};

struct ShaderSet {
  SurfaceProgram plain, textured;
  GLuint line = 0, background = 0, mask = 0, outline = 0, ghostComposite = 0;
  GLint maskModelView = -1, maskProjection = -1;
  GLint outlineMask = -1, outlineColor = -1, outlineWidth = -1;
  GLint lineModelView = -1, lineProjection = -1, lineColor = -1;
  GLint backgroundTop = -1, backgroundBottom = -1;

  // Links every program; false with `error` (what the driver said) when one fails,
  // the programs linked so far kept for Free().
  bool Make(std::string* error);
  void Free();
};

}  // namespace ryxtour::render

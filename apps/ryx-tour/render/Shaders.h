// GLSL 3.30 core sources of the renderer's programs.
#pragma once

namespace ryxtour::render::shaders {

// Lit surfaces: headlight, two-sided, flat shading where normals are missing or
// unusable, the ghost's rim term.
inline const char* kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModelView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
out vec3 vPosition;
out vec3 vNormal;
void main() {
  vec4 p = uModelView * vec4(aPosition, 1.0);
  vPosition = p.xyz;
  vNormal = uNormalMatrix * aNormal;
  gl_Position = uProjection * p;
}
)";

// Works in eye space, where the eye is the origin: in perspective the way to it is -vPosition,
// without perspective it is +z everywhere. A NaN, infinite or near-zero normal would spoil
// normalize, so the face's own normal comes from the screen derivatives of the position, and toEye
// stands in if even that is zero. Flipping n towards the eye lights both sides alike. The rim term
// raises alpha where the surface turns away: opacity 0.2 stays 0.2 at facing 1 and becomes 0.2 +
// 0.8 * 0.3 = 0.44 at facing 0.
inline const char* kSurfaceFragment = R"(#version 330 core
in vec3 vPosition;
in vec3 vNormal;
uniform vec3 uAmbient;
uniform vec3 uDiffuse;
uniform vec3 uSpecular;
uniform float uOpacity;
uniform bool uSeeThrough;
uniform bool uHasNormals;
uniform bool uPerspective;
out vec4 fragColor;
void main() {
  vec3 toEye = uPerspective ? normalize(-vPosition) : vec3(0.0, 0.0, 1.0);
  vec3 n = vNormal;
  bool usable = uHasNormals && !any(isnan(n)) && !any(isinf(n)) && dot(n, n) > 1e-12;
  if (usable) {
    n = normalize(n);
  } else {
    n = cross(dFdx(vPosition), dFdy(vPosition));
    n = dot(n, n) > 0.0 ? normalize(n) : toEye;
  }
  if (dot(n, toEye) < 0.0) n = -n;
  float facing = clamp(dot(n, toEye), 0.0, 1.0);
  vec3 color = 0.3 * uAmbient + 0.7 * facing * uDiffuse + pow(facing, 32.0) * uSpecular;
  float alpha = uOpacity;
  if (uSeeThrough) alpha += (1.0 - alpha) * 0.3 * pow(1.0 - facing, 3.0);
  fragColor = vec4(min(color, vec3(1.0)), alpha);
}
)";

// Lines (edges, silhouettes) in one colour.
inline const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModelView;
uniform mat4 uProjection;
void main() { gl_Position = uProjection * (uModelView * vec4(aPosition, 1.0)); }
)";

// The colour goes out unlit with its alpha, so a line looks the same from every direction.
inline const char* kLineFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// The background: one triangle over the whole image, a vertical gradient.
inline const char* kBackgroundVertex = R"(#version 330 core
out float vHeight;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  vHeight = (p.y + 1.0) * 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The triangle's corners are (-1,-1), (3,-1) and (-1,3), so vHeight reaches 2 at the top corner
// but runs only from 0 to 1 inside the image.
inline const char* kBackgroundFragment = R"(#version 330 core
in float vHeight;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uBottom, uTop, clamp(vHeight, 0.0, 1.0)), 1.0); }
)";

}  // namespace ryxtour::render::shaders

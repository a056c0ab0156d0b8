// GLSL 3.30 core sources of the renderer's programs. What can be decided once per
// mesh is decided on upload (usable normals, texture or none), so that the fragment
// shaders only light and blend.
#pragma once

namespace ryxtour::render::shaders {

// Lit surfaces: headlight, both sides lit, an optional base-colour texture, the
// ghost's rim term. Compiled twice, after kSurfacePlain or kSurfaceTextured: the
// untextured program carries no texture coordinates from vertex to fragment, which
// the rasteriser would otherwise set up for every triangle.
inline const char* kSurfacePlain = "#version 330 core\n#define TEXTURED 0\n";
inline const char* kSurfaceTextured = "#version 330 core\n#define TEXTURED 1\n";

inline const char* kSurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModelView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
out vec3 vPosition;
out vec3 vNormal;
#if TEXTURED
layout(location = 2) in vec2 aTexCoord;
out vec2 vTexCoord;
#endif
invariant gl_Position;
void main() {
  vec4 p = uModelView * vec4(aPosition, 1.0);
  vPosition = p.xyz;
  vNormal = uNormalMatrix * aNormal;
#if TEXTURED
  vTexCoord = aTexCoord;
#endif
  gl_Position = uProjection * p;
}
)";

// The texture is stored as sRGB, so that filtering and its smaller levels average
// light, not encoded values; its texels are encoded back to the display's values
// before they multiply the material's colours, which are display values too.
inline const char* kSurfaceFragment = R"(
in vec3 vPosition;
in vec3 vNormal;
uniform vec3 uAmbient;
uniform vec3 uDiffuse;
uniform vec3 uSpecular;
uniform float uOpacity;
uniform bool uSeeThrough;
uniform bool uPerspective;
out vec4 fragColor;
#if TEXTURED
in vec2 vTexCoord;
uniform sampler2D uBaseColor;
vec3 Encode(vec3 linear) {
  vec3 low = linear * 12.92;
  vec3 high = 1.055 * pow(linear, vec3(1.0 / 2.4)) - 0.055;
  return mix(low, high, step(vec3(0.0031308), linear));
}
#endif
void main() {
  vec3 toEye = uPerspective ? normalize(-vPosition) : vec3(0.0, 0.0, 1.0);
  vec3 n = normalize(vNormal);
  float facing = abs(dot(n, toEye));
  vec3 ambient = uAmbient;
  vec3 diffuse = uDiffuse;
  float alpha = uOpacity;
#if TEXTURED
  vec4 texel = texture(uBaseColor, vTexCoord);
  vec3 base = Encode(texel.rgb);
  ambient *= base;
  diffuse *= base;
  alpha *= texel.a;
#endif
  vec3 color = 0.3 * ambient + 0.7 * facing * diffuse + pow(facing, 32.0) * uSpecular;
  if (uSeeThrough) alpha += (1.0 - alpha) * 0.3 * pow(1.0 - facing, 3.0);
  fragColor = vec4(min(color, vec3(1.0)), alpha);
}
)";

// Lines (edges, silhouettes) in one colour; its vertex program also lays down depth
// and the focus's mask, at exactly the positions the surfaces get.
inline const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModelView;
uniform mat4 uProjection;
invariant gl_Position;
void main() {
  vec4 p = uModelView * vec4(aPosition, 1.0);
  gl_Position = uProjection * p;
}
)";

// The colour goes out unlit with its alpha, so a line looks the same from every direction.
inline const char* kLineFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// The background: one triangle over the whole image at the far plane, drawn after the
// opaque surfaces, so that only the pixels they left empty run it.
inline const char* kBackgroundVertex = R"(#version 330 core
out float vHeight;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  vHeight = (p.y + 1.0) * 0.5;
  gl_Position = vec4(p, 1.0, 1.0);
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

// The ghosts' layer laid over the picture: its colours are premultiplied by their
// opacity (blended as one, one minus the layer's alpha).
inline const char* kGhostCompositeFragment = R"(#version 330 core
uniform sampler2D uLayer;
out vec4 fragColor;
void main() {
  vec4 ghost = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0);
  if (ghost.a <= 0.0) discard;
  fragColor = ghost;
}
)";

// The focus's outline: the coverage of the parts in focus, drawn flat into a mask of
// its own, then ringed on the picture where a pixel is outside the mask with a pixel
// of it within the outline's width.
inline const char* kMaskFragment = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

inline const char* kOutlineVertex = R"(#version 330 core
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline const char* kOutlineFragment = R"(#version 330 core
uniform sampler2D uMask;
uniform vec4 uColor;
uniform int uWidth;
out vec4 fragColor;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 size = textureSize(uMask, 0);
  float inside = texelFetch(uMask, p, 0).r;
  if (inside > 0.5) discard;
  float near = 0.0;
  for (int dy = -uWidth; dy <= uWidth; ++dy)
    for (int dx = -uWidth; dx <= uWidth; ++dx) {
      ivec2 q = clamp(p + ivec2(dx, dy), ivec2(0), size - 1);
      if (dx * dx + dy * dy <= uWidth * uWidth) near = max(near, texelFetch(uMask, q, 0).r);
    }
  if (near < 0.5) discard;
  fragColor = uColor;
}
)";

}  // namespace ryxtour::render::shaders

// The looks of ryx-tour's own renderer in three.js: the same headlight shading (an
// ambient term, a diffuse and a specular term facing the eye, both sides of every face
// lit, flat shading where a mesh has no normals), the ghost's rim, and the vertical
// gradient behind the scene, so that the page shows what ryx-tour draws.
import * as THREE from 'three';

const surfaceVertex = /* glsl */ `
varying vec3 vPosition;
varying vec3 vNormal;
#ifdef USE_BASE_COLOR
varying vec2 vTexCoord;
#endif
void main() {
  vec4 p = modelViewMatrix * vec4(position, 1.0);
#ifdef USE_BASE_COLOR
  vTexCoord = uv;
#endif
  vPosition = p.xyz;
#ifdef HAS_NORMALS
  vNormal = normalMatrix * normal;
#else
  vNormal = vec3(0.0);
#endif
  gl_Position = projectionMatrix * p;
}
`;

const surfaceFragment = /* glsl */ `
uniform vec3 uAmbient;
uniform vec3 uDiffuse;
uniform vec3 uSpecular;
uniform float uOpacity;
uniform bool uSeeThrough;
uniform bool uPerspective;
varying vec3 vPosition;
varying vec3 vNormal;
#ifdef USE_BASE_COLOR
uniform sampler2D uBaseColor;
varying vec2 vTexCoord;
vec3 Encode(vec3 linear) {
  vec3 low = linear * 12.92;
  vec3 high = 1.055 * pow(linear, vec3(1.0 / 2.4)) - 0.055;
  return mix(low, high, step(vec3(0.0031308), linear));
}
#endif
void main() {
  vec3 toEye = uPerspective ? normalize(-vPosition) : vec3(0.0, 0.0, 1.0);
  vec3 n = vNormal;
#ifdef HAS_NORMALS
  bool usable = dot(n, n) > 1e-12;
#else
  bool usable = false;
#endif
  if (usable) {
    n = normalize(n);
  } else {
    n = cross(dFdx(vPosition), dFdy(vPosition));
    n = dot(n, n) > 0.0 ? normalize(n) : toEye;
  }
  if (dot(n, toEye) < 0.0) n = -n;
  float facing = clamp(dot(n, toEye), 0.0, 1.0);
  vec3 ambient = uAmbient;
  vec3 diffuse = uDiffuse;
  float alpha = uOpacity;
#ifdef USE_BASE_COLOR
  // The texture is sampled in linear light (stored as sRGB) and encoded back to the
  // display values the material's colours are.
  vec4 texel = texture2D(uBaseColor, vTexCoord);
  vec3 base = Encode(texel.rgb);
  ambient *= base;
  diffuse *= base;
  alpha *= texel.a;
#endif
  vec3 color = 0.3 * ambient + 0.7 * facing * diffuse + pow(facing, 32.0) * uSpecular;
  if (uSeeThrough) alpha += (1.0 - alpha) * 0.3 * pow(1.0 - facing, 3.0);
  gl_FragColor = vec4(min(color, vec3(1.0)), alpha);
}
`;

const rgb = (c) => new THREE.Vector3(c[0], c[1], c[2]);

// A material of a look ({ambient, diffuse, specular, opacity}, as the export's
// materials carry it in extras.ryxLook). Opaque surfaces are pushed back a little, so
// that lines drawn on them win; translucent ones further, so that a see-through copy
// coinciding with a solid part stays behind it. `doubleSided` false: the back faces are
// never drawn. `seeThrough`, the ghost: front faces only, rim-lit, blended only where it
// is the nearest ghost (its depth laid down first by the same material `depthOnly`).
// `baseColor`: a texture (sRGB) that multiplies the ambient and diffuse colours.
export function lookMaterial(
  look,
  { seeThrough = false, hasNormals = true, doubleSided = true, depthOnly = false, baseColor = null } = {},
) {
  const translucent = seeThrough || look.opacity < 1;
  const ghostDepth = seeThrough && depthOnly;
  const defines = {};
  if (hasNormals) defines.HAS_NORMALS = '';
  if (baseColor) defines.USE_BASE_COLOR = '';
  return new THREE.ShaderMaterial({
    vertexShader: surfaceVertex,
    fragmentShader: surfaceFragment,
    defines,
    uniforms: {
      uBaseColor: { value: baseColor },
      uAmbient: { value: rgb(look.ambient) },
      uDiffuse: { value: rgb(look.diffuse) },
      uSpecular: { value: rgb(look.specular) },
      uOpacity: { value: look.opacity },
      uSeeThrough: { value: seeThrough },
      uPerspective: { value: true },
    },
    side: seeThrough || !doubleSided ? THREE.FrontSide : THREE.DoubleSide,
    transparent: translucent && !ghostDepth,
    colorWrite: !ghostDepth,
    depthWrite: !translucent || ghostDepth,
    depthFunc: !seeThrough ? THREE.LessEqualDepth : ghostDepth ? THREE.LessDepth : THREE.EqualDepth,
    polygonOffset: true,
    polygonOffsetFactor: translucent ? 2 : 1,
    polygonOffsetUnits: translucent ? 16 : 1,
  });
}

// A ghost's edges: its colour, faint (four times its opacity), where nothing nearer
// hides them.
export function edgeMaterial(look) {
  return new THREE.LineBasicMaterial({
    color: new THREE.Color(look.diffuse[0], look.diffuse[1], look.diffuse[2]),
    opacity: Math.min(1, look.opacity * 4),
    transparent: true,
    depthWrite: false,
    depthFunc: THREE.LessEqualDepth,
  });
}

const outlineFragment = /* glsl */ `
uniform sampler2D uMask;
uniform vec4 uColor;
uniform int uWidth;
out vec4 outColor;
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
  outColor = uColor;
}
`;

// The outline of the parts in focus amid ghosts: amber, `uWidth` pixels around the
// coverage that `mask` draws into a texture.
export function outlinePass() {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.Float32BufferAttribute([-1, -1, 0, 3, -1, 0, -1, 3, 0], 3));
  const material = new THREE.RawShaderMaterial({
    glslVersion: THREE.GLSL3,
    vertexShader: `in vec3 position; void main() { gl_Position = vec4(position.xy, 0.0, 1.0); }`,
    fragmentShader: `precision highp float;\nprecision highp int;\n${outlineFragment}`,
    uniforms: {
      uMask: { value: null },
      uColor: { value: new THREE.Vector4(1.0, 0.62, 0.05, 1.0) },
      uWidth: { value: 1 },
    },
    depthTest: false,
    depthWrite: false,
  });
  const quad = new THREE.Mesh(geometry, material);
  quad.frustumCulled = false;
  const scene = new THREE.Scene();
  scene.add(quad);
  const mask = new THREE.MeshBasicMaterial({ color: 0xffffff, side: THREE.DoubleSide, depthTest: false });
  return { scene, quad, camera: new THREE.OrthographicCamera(), mask };
}

// The look of a material the file gives without ryx-tour's extras: its base colour.
export function lookOfStandard(material) {
  const c = material.color ? [material.color.r, material.color.g, material.color.b] : [0.8, 0.8, 0.8];
  return { ambient: c, diffuse: c, specular: [0, 0, 0], opacity: material.opacity ?? 1 };
}

// The gradient behind everything: one triangle over the whole view, drawn first.
export function backgroundMesh(top = [0.25, 0.27, 0.31], bottom = [0.09, 0.1, 0.12]) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.Float32BufferAttribute([-1, -1, 0, 3, -1, 0, -1, 3, 0], 3));
  const material = new THREE.ShaderMaterial({
    vertexShader: `varying float vHeight;
void main() { vHeight = (position.y + 1.0) * 0.5; gl_Position = vec4(position.xy, 0.0, 1.0); }`,
    fragmentShader: `uniform vec3 uTop; uniform vec3 uBottom; varying float vHeight;
void main() { gl_FragColor = vec4(mix(uBottom, uTop, clamp(vHeight, 0.0, 1.0)), 1.0); }`,
    uniforms: { uTop: { value: rgb(top) }, uBottom: { value: rgb(bottom) } },
    depthTest: false,
    depthWrite: false,
  });
  const mesh = new THREE.Mesh(geometry, material);
  mesh.frustumCulled = false;
  mesh.renderOrder = -1e9;
  return mesh;
}

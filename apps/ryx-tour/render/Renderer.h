// The renderer of the host's viewer: draws what the main viewpoint holds, from its
// camera, into a multisampled framebuffer of its own (OpenGL 3.3 core), then reads the
// picture back or shows it in a window. It needs a current context (GlContext.h for
// offscreen work, LiveWindow.h for a window) and is used on that context's thread. Its
// GL calls are made during turns (GlTurns.h), so that renderers on several offscreen
// contexts of a process draw at once (FramePool.h).
//
// How the host's values look on screen
// -------------------------------------
// Placement. Every rep is drawn under the matrices of the bags above it (a point p of
// a rep maps to p × M_parent × … × M_top-level, the host's row-vector convention). A
// rep that is not a bag draws its mesh (RyxMesh) or, without one, its bounding sphere;
// a rep without a mesh whose sphere is unusable (flags AND 5 is 0, radius 0 or not
// finite) draws nothing. Bags draw only their children, which are drawn once per path
// that reaches them (a part under two bags is drawn twice). The focus bag a
// highlighted tour adds to the viewpoint is a top-level bag like any other: its leaf
// is drawn a second time, under the bag's matrix, in the leaf's own appearance.
//
// Material, resolved along the path from the top-level rep down to the drawn rep:
//  1. a forced material wins: the material of the top-most bag above the rep whose
//     material mode is 2 and whose material is not null ("forced on everything
//     below"; a rep's own mode 2 forces nothing on itself);
//  2. otherwise a rep above whose inheritance mode has bit 4096 imposes its material
//     on everything below (the top-most such rep; when its material is null it
//     imposes its attributes only, below);
//  3. otherwise the rep's own material, else the nearest material above it;
//  4. otherwise the default material, a light steel grey (DefaultLook).
// This is why a highlighted tour switches forced materials to mode 1: a forced
// material below a ghosted top-level bag would still beat the ghost material of rule 2.
// The drawn colours are the material's ambient, diffuse and specular colours (types
// 0, 1, 2), each times its coefficient, and its opacity is 1 − transparency
// (coefficient 3) — when the material's properties are activated
// (SetMaterialPropertiesActivation non-zero). A material whose properties are not
// activated gives its colours only, with the host's standard coefficients: ambient 1,
// diffuse 1, specular 0, transparency 0 (opaque).
//
// Graphic attributes: the set of the top-most rep above with inheritance bit 4096,
// otherwise the rep's own set. A is the show mode: 1 draws the rep see-through (a
// ghost), any other value normally; B (pick-ability) is not drawn. C is the ghost's
// overlay colour: in show mode 1 the colours are tinted by C's red, green and blue
// (/255) and the opacity is C's alpha / 255, in place of the material's; at the
// silhouette a ghost grows more opaque (a rim term, up to 30 % more), so that ghosted
// shapes read.
// Other inheritance bits and the 9 host flags above the mode change nothing on screen.
//
// So the ghosting of a highlighted tour — top-level bags with attributes A = 1,
// B = 255, C = (255, 255, 255, 12), inheritance 4096 and the shared white material of
// transparency 0.95 with its properties activated, forced materials below switched to
// mode 1 — draws the whole scene as a white ghost of opacity 12/255 (0.95 transparency
// would give 0.05 where attribute C does not apply), and the leaf in the focus bag, a
// path the ghosting did not touch, in its own material and colours.
//
// Rendering styles (PLM bags, in the viewpoint's style slot; a negative slot ignores
// them): the style of the nearest PLM bag above the rep whose value is not 0 applies;
// 0 everywhere is the viewer's default. 2: shaded with edges; 3: edges only (lines in
// the diffuse colour, no surfaces); any other value: shaded. Edges are the mesh's
// boundary and crease edges (faces meeting at more than 30 degrees) and a sphere's
// silhouette; drawn dark over shaded surfaces. The ghosting sets the style of PLM bags
// to 0, so ghosts are plain surfaces.
//
// Lighting: a white headlight at the eye (ambient 0.3, diffuse 0.7, specular with
// exponent 32), both sides of a face lit alike, so open or inconsistently wound CAD
// meshes read; meshes without normals (or with unusable ones) are shaded flat, each
// triangle with its face's normal (decided once per mesh). A mesh's base-colour
// texture (RyxMesh::BaseColor) multiplies its diffuse and ambient colours where the
// rep shows its own material (not under a forced or an imposed one, not a ghost);
// the texture is filtered in linear light (stored as sRGB).
// Sides: the back faces of a single-sided mesh (RyxMesh::SingleSided: a material the
// file marks so, as glTF does by default) and of a closed mesh wound outward, and of
// every sphere, are never drawn, so that a camera inside a closed part sees through
// its walls, not a wall of flat colour.
// Composition: opaque reps first, then the background (a vertical gradient) where
// they left the picture empty; then translucent reps without writing depth, sorted
// back to front by the depth of their bounding sphere's centre, each rep its back
// faces first (unless single-sided), then its front faces; then the ghosts (show mode
// 1, not opaque): of all their front faces only the nearest at each pixel is blended,
// so that ten layers of ghost read as one, not as fog, and their feature edges
// (boundaries and creases) are drawn faintly (4 × the ghost's opacity, plain lines)
// where nothing nearer hides them, so that the ghosted shapes still read. Being
// faint, ghosts are drawn at one sample a pixel whatever the multisampling (into a
// layer of their own, blended over the picture). A ghost coinciding with a
// solid part stays behind it. When ghosts are drawn, the solid reps among them (the
// element in focus of a highlighted tour) get an amber outline around their
// coverage, on top of everything (1 pixel wide up to 360 rows, 2 from there on, and
// so on).
// Frames are deterministic: the same scene, camera and size give the same pixels on
// the same GL implementation (Mesa's llvmpipe without a GPU).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/DrawList.h"
#include "render/Image.h"
#include "render/ViewProjection.h"

class RyxVizViewer;

namespace ryxtour::render {

struct RenderSettings {
  std::array<float, 3> backgroundTop{0.25f, 0.27f, 0.31f};
  std::array<float, 3> backgroundBottom{0.09f, 0.10f, 0.12f};
  bool edgesEverywhere = false;  // every shaded rep with its edges
  int samples = 4;               // MSAA samples (bounded by the GL implementation)
};

// A frame to draw: what and from where.
struct FrameScene {
  DrawList list;
  ViewProjection matrices;
};

// The frame `viewer` shows, fitted to `width` × `height`; `focus` (may be null) is the
// sphere of the element the tour shows, which the near plane never cuts (ViewProjection.h).
FrameScene CaptureFrame(const RyxVizViewer& viewer, int width, int height,
                        const RenderSettings& settings, const Sphere* focus = nullptr);

class Renderer {
 public:
  // Builds the shaders and fixed geometry on the current context; null with `error`
  // set when the context cannot run them.
  static std::unique_ptr<Renderer> Create(const RenderSettings& settings, std::string* error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The largest width or height the implementation can draw.
  int MaxSize() const { return maxSize_; }
  const RenderSettings& Settings() const { return settings_; }

  // Draws `frame` at `width` × `height` into the multisampled framebuffer and resolves
  // it. False with `error` when the framebuffer cannot be made at that size.
  bool Draw(const FrameScene& frame, int width, int height, std::string* error);
  // The last drawn frame, top row first.
  Image Read() const;
  // Read-back in a pipeline: StartRead has the GL copy the last drawn frame into a
  // pixel-buffer object and returns at once, so that the next frame is drawn while the
  // copy is made; TakeRead waits for the oldest read still pending and returns it, top
  // row first (false when none is). At most kReadsInFlight reads are pending: StartRead
  // takes the oldest first into `overflow` (dropped when null) when they all are, and
  // says so.
  static constexpr int kReadsInFlight = 2;
  bool StartRead(Image* overflow);
  bool TakeRead(Image* image);
  int PendingReads() const;
  // Copies the last drawn frame to the current window's framebuffer (scaled to
  // `width` × `height`).
  void Present(int width, int height) const;

  // Waits until the GL has carried out everything asked of it (for timing).
  void Finish() const;

  // Meshes held on the GPU (freed when their RyxMesh is gone and a frame is drawn).
  std::size_t CachedMeshCount() const;
  // Frames drawn so far.
  long FramesDrawn() const { return framesDrawn_; }

 private:
  Renderer() = default;
  struct Gpu;
  std::unique_ptr<Gpu> gpu_;
  RenderSettings settings_;
  int maxSize_ = 0;
  long framesDrawn_ = 0;
};

}  // namespace ryxtour::render

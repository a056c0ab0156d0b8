// What one frame of the viewer draws: every displayed rep under its accumulated bag
// matrices, with its appearance resolved (Renderer.h states the rules), collected
// from the main viewpoint without touching the scene.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "RyxMesh.h"

class Ryx3DViewpoint;

namespace ryxtour::render {

// How a rep is drawn (the rendering styles of PLM bags, see Renderer.h).
enum class DrawStyle { Shaded, ShadedWithEdges, EdgesOnly };

// A resolved appearance: colours already multiplied by their coefficients, 0 to 1.
struct Look {
  std::array<float, 3> ambient{};
  std::array<float, 3> diffuse{};
  std::array<float, 3> specular{};
  float opacity = 1;        // 1 opaque, 0 invisible
  bool seeThrough = false;  // show mode 1: drawn as a ghost (rim-lit, see Renderer.h)
  // The rep shows its own material (none forced or imposed from above, not a ghost):
  // its mesh's base-colour texture applies.
  bool ownTexture = false;
  DrawStyle style = DrawStyle::Shaded;
  bool operator==(const Look& o) const;
};

// One thing to draw. Matrices are column-major for column vectors (GL's layout), which
// is the host's row-major layout for row vectors read as it lies in memory.
struct DrawItem {
  std::shared_ptr<const RyxMesh> mesh;  // null: the rep's bounding sphere is drawn
  std::array<double, 16> model{};       // mesh (or unit sphere) coordinates to the scene
  std::array<double, 3> center{};       // bounding sphere in the scene: centre and radius
  double radius = 0;
  Look look;
  // The rep drawn (for tests and tools; not to be dereferenced after the frame).
  const void* rep = nullptr;
};

struct DrawList {
  std::vector<DrawItem> items;  // in the order of the scene walk
  // Scene bounds: the sphere around every item (radius 0 and `empty` when none).
  std::array<double, 3> center{};
  double radius = 0;
  bool empty = true;
};

// Walks the main viewpoint's top-level reps, depth first and in list order, without
// recursion (deep chains of bags are fine) and without creating or changing any host
// object. A bag that would contain itself is not entered again. Styles are read from the
// viewpoint's own rendering-style slot (GetStyleSlot(); negative: no styles).
// `edgesEverywhere` draws every shaded rep with its edges.
DrawList CollectDrawList(const Ryx3DViewpoint& viewpoint, bool edgesEverywhere = false);

// The appearance of a rep without any material on its path: a light steel grey.
Look DefaultLook();

}  // namespace ryxtour::render

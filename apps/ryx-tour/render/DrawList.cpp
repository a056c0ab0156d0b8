#include "render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "RyxRep.h"
#include "RyxViewpoint.h"

namespace ryxtour::render {

bool Look::operator==(const Look& o) const {
  return ambient == o.ambient && diffuse == o.diffuse && specular == o.specular &&
         opacity == o.opacity && seeThrough == o.seeThrough && ownTexture == o.ownTexture &&
         style == o.style;
}

namespace {

// Inheritance-mode bit: the rep imposes its graphic attributes and its material on
// everything below it.
constexpr unsigned int kImposeBelow = 4096;
constexpr int kShowSeeThrough = 1;
constexpr int kForcedMaterial = 2;

constexpr float kDefaultColor[3] = {0.70f, 0.72f, 0.76f};
constexpr float kDefaultSpecular = 0.25f;

float Unit(double v) {
  return std::isfinite(v) ? static_cast<float>(std::min(1.0, std::max(0.0, v))) : 0.0f;
}

// What a rep receives from the reps above it on its path.
struct Inherited {
  const RyxGraphicMaterial* forced = nullptr;   // the top-most forced material
  bool imposing = false;                        // a rep above has kImposeBelow
  RyxGraphicAttributeSet imposedAttributes;     // that rep's attributes
  const RyxGraphicMaterial* imposed = nullptr;  // and its material (may be null)
  const RyxGraphicMaterial* nearest = nullptr;  // the nearest material above
  int style = 0;                                // the nearest non-zero rendering style
};

// What `rep` passes on to its children.
Inherited PassOn(const Inherited& above, const Ryx3DRep& rep, int styleSlot) {
  Inherited below = above;
  const RyxGraphicMaterial* material = rep.GetMaterial();
  if (below.forced == nullptr && material != nullptr && rep.GetMaterialMode() == kForcedMaterial)
    below.forced = material;
  if (!below.imposing && (rep.GetInheritanceMode() & kImposeBelow) != 0) {
    below.imposing = true;
    rep.GetGraphicAttributeSet(below.imposedAttributes);
    below.imposed = material;
  }
  if (material != nullptr) below.nearest = material;
  if (styleSlot >= 0 && rep.IsAKindOf("Ryx3DPLMBagRep")) {
    const int style = static_cast<const Ryx3DPLMBagRep&>(rep).GetPLMRenderingStyle(styleSlot);
    if (style != 0) below.style = style;
  }
  return below;
}

Look MaterialLook(const RyxGraphicMaterial& m) {
  Look look;
  const bool own = m.GetMaterialPropertiesActivation() != 0;
  const double ka = own ? m.GetCoefficient(0) : 1.0;
  const double kd = own ? m.GetCoefficient(1) : 1.0;
  const double ks = own ? m.GetCoefficient(2) : 0.0;
  const double transparency = own ? m.GetCoefficient(3) : 0.0;
  std::array<float, 3>* colors[3] = {&look.ambient, &look.diffuse, &look.specular};
  const double k[3] = {ka, kd, ks};
  for (int type = 0; type < 3; ++type) {
    double rgb[3];
    m.GetColor(type, rgb[0], rgb[1], rgb[2]);
    for (int c = 0; c < 3; ++c)
      (*colors[type])[c] = Unit(rgb[c] * (std::isfinite(k[type]) ? k[type] : 0.0));
  }
  look.opacity = 1.0f - Unit(transparency);
  return look;
}

DrawStyle StyleOf(int style, bool edgesEverywhere) {
  if (style == 3) return DrawStyle::EdgesOnly;
  if (style == 2 || edgesEverywhere) return DrawStyle::ShadedWithEdges;
  return DrawStyle::Shaded;
}

// The appearance of the displayed rep `rep` under `above`.
Look Resolve(const Inherited& above, const Ryx3DRep& rep, bool edgesEverywhere) {
  const RyxGraphicMaterial* material = above.forced;
  if (material == nullptr && above.imposing) material = above.imposed;
  if (material == nullptr) material = rep.GetMaterial();
  if (material == nullptr) material = above.nearest;
  Look look = material != nullptr ? MaterialLook(*material) : DefaultLook();
  look.ownTexture = above.forced == nullptr && !(above.imposing && above.imposed != nullptr);

  RyxGraphicAttributeSet attributes;
  if (above.imposing)
    attributes = above.imposedAttributes;
  else
    rep.GetGraphicAttributeSet(attributes);
  if (attributes.a == kShowSeeThrough) {
    look.seeThrough = true;
    look.ownTexture = false;
    const float tint[3] = {Unit(attributes.red / 255.0), Unit(attributes.green / 255.0),
                           Unit(attributes.blue / 255.0)};
    for (int c = 0; c < 3; ++c) {
      look.ambient[c] *= tint[c];
      look.diffuse[c] *= tint[c];
      look.specular[c] *= tint[c];
    }
    look.opacity = Unit(attributes.alpha / 255.0);
  }
  look.style = StyleOf(above.style, edgesEverywhere);
  return look;
}

// `m` (host layout) as a plain array.
std::array<double, 16> Array(const Ryx4x4Matrix& m) {
  std::array<double, 16> a{};
  std::copy(m.Data(), m.Data() + 16, a.begin());
  return a;
}

bool Finite(const Ryx4x4Matrix& m) {
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(m.Data()[i])) return false;
  return true;
}

// Adds the item for the displayed rep `rep` placed by `placement`; nothing for a rep
// without a mesh whose sphere is not usable.
void AddItem(DrawList& list, const Ryx3DRep& rep, const Ryx4x4Matrix& placement,
             const Inherited& above, bool edgesEverywhere) {
  DrawItem item;
  item.mesh = rep.GetMesh();
  const Ryx3DBoundingSphere& sphere = rep.GetBoundingElement();
  const RyxMathPointf& c = sphere.GetCenter();
  const double r = sphere.GetRadius();
  const bool sphereUsable = (sphere.GetFlags() & 5) != 0 && std::isfinite(r) && r > 0 &&
                            std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z);
  if (item.mesh != nullptr && item.mesh->TriangleCount() == 0) return;
  if (item.mesh == nullptr && !sphereUsable) return;
  if (!Finite(placement)) return;
  item.look = Resolve(above, rep, edgesEverywhere);
  if (item.look.opacity <= 0.0f) return;

  if (item.mesh != nullptr) {
    item.model = Array(placement);
  } else {
    // The unit sphere scaled by the radius and moved to the centre, then placed.
    double local[16] = {r, 0, 0, 0, 0, r, 0, 0, 0, 0, r, 0, c.x, c.y, c.z, 1};
    Ryx4x4Matrix m(local);
    m *= placement;
    item.model = Array(m);
  }
  Ryx3DBoundingSphere placed = item.mesh != nullptr ? item.mesh->Bounds() : sphere;
  const RyxMathPoint pc = placement.Transform(placed.GetCenter());
  item.center = {pc.x, pc.y, pc.z};
  item.radius = placed.GetRadius() * placement.MaxScale();
  item.rep = &rep;
  list.items.push_back(std::move(item));
}

void AddBounds(DrawList& list) {
  // A simple enclosing sphere: the centre of the items' box, the farthest reach.
  if (list.items.empty()) return;
  double lo[3], hi[3];
  for (int k = 0; k < 3; ++k) {
    lo[k] = list.items[0].center[k] - list.items[0].radius;
    hi[k] = list.items[0].center[k] + list.items[0].radius;
  }
  for (const DrawItem& item : list.items)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], item.center[k] - item.radius);
      hi[k] = std::max(hi[k], item.center[k] + item.radius);
    }
  for (int k = 0; k < 3; ++k)
    list.center[k] = (lo[k] + hi[k]) / 2;
  double reach = 0;
  for (const DrawItem& item : list.items) {
    double d2 = 0;
    for (int k = 0; k < 3; ++k)
      d2 += (item.center[k] - list.center[k]) * (item.center[k] - list.center[k]);
    reach = std::max(reach, std::sqrt(d2) + item.radius);
  }
  list.radius = reach;
  list.empty = false;
}

struct Frame {
  const Ryx3DRep* rep;
  Ryx4x4Matrix placement;  // the bag's own coordinates to the scene
  Inherited below;         // what the bag passes on
  int next = 0;            // next child to visit
};

}  // namespace

Look DefaultLook() {
  Look look;
  for (int c = 0; c < 3; ++c) {
    look.ambient[c] = kDefaultColor[c];
    look.diffuse[c] = kDefaultColor[c];
    look.specular[c] = kDefaultSpecular;
  }
  return look;
}

DrawList CollectDrawList(const Ryx3DViewpoint& viewpoint, bool edgesEverywhere) {
  DrawList drawn;
  const int slot = viewpoint.GetStyleSlot();
  std::vector<Frame> stack;
  std::unordered_set<const Ryx3DRep*> open;  // the bags on the current path

  const list<Ryx3DRep>& top = viewpoint.GetRepList();
  const Ryx4x4Matrix identity;
  const Inherited none;
  for (int i = 0; i < top.Size(); ++i) {
    const Ryx3DRep* rep = top[i];
    if (rep == nullptr) continue;
    // Each entry of the walk: a rep, its parent's placement and what is passed to it.
    struct Pending {
      const Ryx3DRep* rep;
      const Ryx4x4Matrix* parent;
      const Inherited* above;
    };
    Pending start{rep, &identity, &none};
    auto enter = [&](const Pending& p) {
      const list<Ryx3DRep>* children = p.rep->GetChildren();
      if (children == nullptr) {
        AddItem(drawn, *p.rep, *p.parent, *p.above, edgesEverywhere);
        return;
      }
      if (!open.insert(p.rep).second) return;  // a cycle: already on the path
      Frame frame{p.rep, Ryx4x4Matrix(), PassOn(*p.above, *p.rep, slot)};
      static_cast<const Ryx3DBagRep*>(p.rep)->ReadMatrix(frame.placement);  // else identity
      frame.placement *= *p.parent;
      stack.push_back(std::move(frame));
    };
    enter(start);
    while (!stack.empty()) {
      Frame& f = stack.back();
      const list<Ryx3DRep>* children = f.rep->GetChildren();
      if (f.next >= children->Size()) {
        open.erase(f.rep);
        stack.pop_back();
        continue;
      }
      const Ryx3DRep* child = (*children)[f.next++];
      if (child == nullptr) continue;
      // `enter` reads `f`'s placement and what it passes on before it pushes a frame (which
      // may move `f`), and `f` is not used after it: no copies are needed.
      enter(Pending{child, &f.placement, &f.below});
    }
  }
  AddBounds(drawn);
  return drawn;
}

}  // namespace ryxtour::render

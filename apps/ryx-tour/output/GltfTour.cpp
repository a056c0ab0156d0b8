/*
 * Turns a scenario and its sampled tour into a glTF 2.0 asset, made of a JSON document and one
 * binary buffer, and serialises that as GLB bytes or as text with the buffer embedded. Builder
 * first walks the scene into nodes, then adds the camera, then the animation, whose extras name
 * nodes by the indices the two earlier steps recorded, so that order is fixed. Geometry, textures,
 * materials and meshes are written when a node first needs them and are found again through maps.
 * Binary content goes through View into the one growing buffer, and the JSON refers to it by
 * index.
 */
#include "output/GltfTour.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "output/GltfAxes.h"
#include "output/PngBytes.h"
#include "render/MeshEdges.h"
#include "run/TourSteps.h"
#include "RyxMesh.h"
#include "scenario/PathText.h"

namespace ryxtour::gltf {
namespace {

using Json = nlohmann::json;

// The codes glTF takes over from OpenGL for component types and for buffer view targets.
constexpr int kFloat = 5126;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

// A low-poly sphere of radius 1 about the origin, for the reps drawn as their sphere.
constexpr int kSphereSegments = 32;
constexpr int kSphereRings = 16;

// The grid has 17 rows of 33 vertices, 561 in total, and 960 triangles once the degenerate ones
// are dropped. With radius 1 about the origin a vertex's position is also its unit normal, so the
// same three floats serve as both.
std::shared_ptr<const RyxMesh> UnitSphere() {
  std::vector<float> positions, normals;
  std::vector<std::uint32_t> indices;
  const double pi = 3.14159265358979323846;
  for (int r = 0; r <= kSphereRings; ++r) {
    const double theta = pi * r / kSphereRings;
    // The upper bound is inclusive: the column at 2π repeats the one at 0, so that the last quads
    // have a right-hand edge without wrapping the index.
    for (int s = 0; s <= kSphereSegments; ++s) {
      const double phi = 2 * pi * s / kSphereSegments;
      const float p[3] = {static_cast<float>(std::sin(theta) * std::cos(phi)),
                          static_cast<float>(std::sin(theta) * std::sin(phi)),
                          static_cast<float>(std::cos(theta))};
      positions.insert(positions.end(), p, p + 3);
      normals.insert(normals.end(), p, p + 3);
    }
  }
  // The row length counts the repeated seam column; with the segment count alone the rows would
  // shear.
  const std::uint32_t row = kSphereSegments + 1;
  for (std::uint32_t r = 0; r < kSphereRings; ++r)
    for (std::uint32_t s = 0; s < kSphereSegments; ++s) {
      // a and a + 1 lie on one ring, b and b + 1 below them on the next one away from +Z: r = 1, s
      // = 0 gives a = 33, b = 66. Both triangles wind counter-clockwise seen from outside, which
      // culling relies on, as Mesh marks spheres single-sided.
      const std::uint32_t a = r * row + s, b = a + row;
      // The poles' degenerate triangles are left out.
      if (r != 0) indices.insert(indices.end(), {a, b, a + 1});
      if (r + 1 != kSphereRings) indices.insert(indices.end(), {a + 1, b, b + 1});
    }
  return RyxMesh::Make(std::move(positions), std::move(normals), std::move(indices));
}

// The JSON stores the floats widened to double, which is exact, so the bounds written with it
// agree with the floats in the buffer.
Json Triple(const std::array<float, 3>& v) {
  return Json::array({v[0], v[1], v[2]});
}

// Serves for a single Build: the arrays and maps are not reset, and the buffer is moved out at the
// end. The scenario, sampler and options are held by reference and must outlive it.
class Builder {
 public:
  Builder(const Scenario& scenario, const TourSampler& sampler, const TourAssetOptions& options)
      : scenario_(scenario), sampler_(sampler), options_(options) {}

  TourAsset Build();

 private:
  struct Accessors {
    int position = -1, normal = -1, indices = -1;  // -1 normal: none
    int edges = -1;                                // feature edges (pairs); -1: none
    int texCoords = -1;                            // u, v per vertex; -1: none
    bool singleSided = false;                      // its back faces are never drawn
  };
  int View(const void* bytes, std::size_t size, int target);
  int Accessor(int view, int componentType, std::size_t count, const char* type,
               const Json& min = nullptr, const Json& max = nullptr);
  const Accessors& Geometry(const RyxMesh& mesh);
  int Material(const render::Look& look, bool doubleSided, int texture);
  int Texture(const RyxTexture& texture);
  int Mesh(const RyxMesh& mesh, const render::Look& look, bool sphere);
  int AddNode(int rep, int parentRep);
  void AddScene(Json& rootChildren);
  void AddCamera();
  void AddAnimation();
  Json TourExtras() const;
  std::vector<std::size_t> Keys() const;

  const Scenario& scenario_;
  const TourSampler& sampler_;
  const TourAssetOptions& options_;
  // The bytes of glTF buffer 0. They grow by appending alone, so the offsets already written into
  // views_ stay right.
  std::vector<std::uint8_t> data_;
  Json nodes_ = Json::array(), meshes_ = Json::array(), materials_ = Json::array();
  Json accessors_ = Json::array(), views_ = Json::array();
  // Keyed by address, so a mesh shared by several reps is written once; the meshes must stay alive
  // and in place while the Builder works.
  std::unordered_map<const RyxMesh*, Accessors> geometry_;
  // A glTF mesh binds geometry to a material, so the key is the pair: one RyxMesh drawn with two
  // looks gives two entries here that share their accessors.
  std::map<std::pair<const RyxMesh*, int>, int> meshIndex_;
  std::map<std::vector<float>, int> materialIndex_;
  Json images_ = Json::array(), textures_ = Json::array();
  std::unordered_map<const RyxTexture*, int> textureIndex_;  // -1: could not be encoded
  std::vector<int> firstNode_;  // per rep: its first node, -1 when it has none
  // The node of each path of the tour and of its leading parts, by the reps from the
  // top down (a rep placed twice has a node per place).
  std::map<std::vector<int>, int> pathNode_;
  int PathNode(const std::vector<int>& path, int leaf) const;
  std::vector<int> drawnSoFar_;  // per rep: its nodes that drew it, for its looks in order
  // Made at the first rep that needs it and kept, so that the spheres share one address and hence
  // one entry in geometry_.
  std::shared_ptr<const RyxMesh> sphere_;
  int cameraNode_ = -1;
  Json camera_, animation_;
};

// Appends the bytes to the buffer and returns the index of the view that covers them. A target of
// 0 means none is written, as for images and animation data, which are not vertex or index data.
int Builder::View(const void* bytes, std::size_t size, int target) {
  // glTF wants accessor data aligned to its component size, 4 bytes here. A PNG can end anywhere:
  // with 30 bytes stored, two zeros follow and the new view starts at 32. The padding belongs to
  // no view.
  while (data_.size() % 4 != 0)
    data_.push_back(0);
  const std::size_t offset = data_.size();
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  data_.insert(data_.end(), b, b + size);
  Json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}};
  if (target != 0) view["target"] = target;
  views_.push_back(view);
  return static_cast<int>(views_.size()) - 1;
}

// Describes `count` elements from the start of a view. A null min or max is left out; glTF demands
// both for vertex positions and animation times, and the callers pass them there.
int Builder::Accessor(int view, int componentType, std::size_t count, const char* type,
                      const Json& min, const Json& max) {
  Json a = {
      {"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}};
  if (!min.is_null()) a["min"] = min;
  if (!max.is_null()) a["max"] = max;
  accessors_.push_back(a);
  return static_cast<int>(accessors_.size()) - 1;
}

// Writes a mesh's vertex data once and hands back the accessor indices from then on. The mesh
// needs at least one vertex, as the bounds start from the first. The returned reference survives
// later insertions, since an unordered_map does not move its elements.
const Builder::Accessors& Builder::Geometry(const RyxMesh& mesh) {
  const auto found = geometry_.find(&mesh);
  if (found != geometry_.end()) return found->second;
  const std::vector<float>& p = mesh.Positions();
  std::array<float, 3> lo{p[0], p[1], p[2]}, hi = lo;
  for (std::size_t i = 0; i < p.size(); i += 3)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[i + k]);
      hi[k] = std::max(hi[k], p[i + k]);
    }
  const std::size_t vertices = p.size() / 3;
  const int position = Accessor(View(p.data(), p.size() * 4, kArrayBuffer), kFloat, vertices,
                                "VEC3", Triple(lo), Triple(hi));
  // Normals go along only when every one is usable (finite, unit): a viewer computes
  // flat ones without them, as ryx-tour shades a mesh whose normals it cannot use.
  const std::vector<float>& n = mesh.Normals();
  // A count that differs from the positions' rules the normals out before any is read, so the loop
  // and the accessor can both rely on one normal per vertex.
  bool usable = n.size() == p.size();
  for (std::size_t i = 0; usable && i < n.size(); i += 3) {
    const double length =
        std::sqrt(static_cast<double>(n[i]) * n[i] + static_cast<double>(n[i + 1]) * n[i + 1] +
                  static_cast<double>(n[i + 2]) * n[i + 2]);
    // One bad normal drops the whole set. A length of 1.0004 passes and 1.0006 does not; a NaN or
    // infinite one fails the first test.
    usable = std::isfinite(length) && std::fabs(length - 1) < 5e-4;
  }
  Accessors a;
  a.position = position;
  if (usable)
    a.normal = Accessor(View(n.data(), n.size() * 4, kArrayBuffer), kFloat, vertices, "VEC3");
  const std::vector<std::uint32_t>& i = mesh.Indices();
  a.indices =
      Accessor(View(i.data(), i.size() * 4, kElementArrayBuffer), kUnsignedInt, i.size(), "SCALAR");
  // What ryx-tour's renderer decides once per mesh goes along for the web player: the
  // feature edges it draws of ghosts and edged styles, and whether back faces show.
  const std::vector<std::uint32_t> edges = render::FeatureEdges(mesh);
  // An empty list gets no accessor, as glTF does not allow one with a count of 0; a.edges then
  // stays −1 and Mesh writes no ryxEdges.
  if (!edges.empty())
    a.edges = Accessor(View(edges.data(), edges.size() * 4, kElementArrayBuffer), kUnsignedInt,
                       edges.size(), "SCALAR");
  a.singleSided = mesh.SingleSided() || render::IsClosedOutward(mesh);
  const std::vector<float>& uv = mesh.TexCoords();
  // Coordinates that do not come to exactly two per vertex are left out, and Mesh then uses no
  // texture for this geometry either.
  if (uv.size() == vertices * 2)
    a.texCoords = Accessor(View(uv.data(), uv.size() * 4, kArrayBuffer), kFloat, vertices, "VEC2");
  return geometry_[&mesh] = a;
}

// The texture of `texture`: a PNG image in the buffer, sampled repeating and filtered
// linearly, as ryx-tour draws it.
int Builder::Texture(const RyxTexture& texture) {
  const auto found = textureIndex_.find(&texture);
  if (found != textureIndex_.end()) return found->second;
  const std::vector<std::uint8_t> png = PngBytes(texture.width, texture.height, texture.rgba);
  int index = -1;
  if (!png.empty()) {
    // The PNG goes in as an ordinary view without a target. An image and its texture are added
    // together, so the two arrays stay in step.
    images_.push_back({{"bufferView", View(png.data(), png.size(), 0)}, {"mimeType", "image/png"}});
    index = static_cast<int>(textures_.size());
    textures_.push_back({{"sampler", 0}, {"source", static_cast<int>(images_.size()) - 1}});
  }
  // A failure is stored too, as −1, so that an image that cannot be encoded is not tried again for
  // the next rep that uses it.
  textureIndex_[&texture] = index;
  return index;
}

// Finds or adds the material for a look, a sidedness and a texture index, where −1 means no
// texture. The standard fields approximate the look for ordinary viewers; the extras carry its
// colours unchanged for a player that knows them.
int Builder::Material(const render::Look& look, bool doubleSided, int texture) {
  // Whatever may tell two materials apart has to enter the key, or the second would silently get
  // the first one's material. A new input to this method therefore needs its own entry here.
  std::vector<float> key;
  for (const auto* c : {&look.ambient, &look.diffuse, &look.specular})
    key.insert(key.end(), c->begin(), c->end());
  key.push_back(look.opacity);
  key.push_back(look.seeThrough ? 1.0f : 0.0f);
  key.push_back(doubleSided ? 1.0f : 0.0f);
  key.push_back(static_cast<float>(texture));
  const auto found = materialIndex_.find(key);
  if (found != materialIndex_.end()) return found->second;
  const int index = static_cast<int>(materials_.size());
  Json m = {
      {"name", "look " + std::to_string(index + 1)},
      {"pbrMetallicRoughness",
       {{"baseColorFactor", {look.diffuse[0], look.diffuse[1], look.diffuse[2], look.opacity}},
        {"metallicFactor", 0.0},
        {"roughnessFactor", 0.6}}},
      {"doubleSided", doubleSided},
      {"extras",
       {{"ryxLook",
         {{"ambient", Triple(look.ambient)},
          {"diffuse", Triple(look.diffuse)},
          {"specular", Triple(look.specular)},
          {"opacity", look.opacity}}}}}};
  // Without BLEND a glTF viewer treats the material as opaque and ignores the alpha in
  // baseColorFactor.
  if (look.opacity < 1) m["alphaMode"] = "BLEND";
  // The texture multiplies the diffuse and ambient colours (baseColorFactor is the
  // diffuse one).
  if (texture >= 0) m["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", texture}};
  materials_.push_back(m);
  materialIndex_[key] = index;
  return index;
}

// Finds or adds the glTF mesh for a geometry and a look. Geometry comes first, because both the
// texture choice and the sidedness depend on what it found.
int Builder::Mesh(const RyxMesh& mesh, const render::Look& look, bool sphere) {
  const Accessors& a = Geometry(mesh);
  // Spheres are closed: the renderer never draws their back faces either.
  const int texture = look.ownTexture && a.texCoords >= 0 && mesh.BaseColor() != nullptr
                          ? Texture(*mesh.BaseColor())
                          : -1;
  const int material = Material(look, !(sphere || a.singleSided), texture);
  // The material index already stands for the look, sidedness and texture, so the mesh's address
  // and that number settle identity.
  const auto key = std::make_pair(&mesh, material);
  const auto found = meshIndex_.find(key);
  if (found != meshIndex_.end()) return found->second;
  Json attributes = {{"POSITION", a.position}};
  if (a.normal >= 0) attributes["NORMAL"] = a.normal;
  if (a.texCoords >= 0) attributes["TEXCOORD_0"] = a.texCoords;
  const int index = static_cast<int>(meshes_.size());
  Json m = {{"primitives",
             Json::array(
                 {{{"attributes", attributes}, {"indices", a.indices}, {"material", material}}})}};
  // The edges are named by accessor index in the extras, which viewers that do not know the key
  // ignore.
  if (a.edges >= 0) m["extras"] = {{"ryxEdges", a.edges}};
  meshes_.push_back(m);
  meshIndex_[key] = index;
  return index;
}

// The rep's name as its node's: a model's reps are named by their paths, so the part
// after the parent's name is kept (a rep named after its parent: its own part).
std::string NodeName(const Scenario& scenario, int rep, int parentRep) {
  const RepDef& def = scenario.reps[static_cast<std::size_t>(rep)];
  // The short name is taken only where the rep hangs under the parent it was named after; placed
  // elsewhere, it goes through the comparison of full names below.
  if (parentRep >= 0 && def.nameParent == parentRep && def.nameBytes > 0)
    return std::string(scenario.OwnName(rep));
  const std::string name = RepName(scenario, rep);
  if (parentRep < 0) return name;
  // Under \"Car / Door\" the rep \"Car / Door / Handle\" becomes \"Handle\". A name that does not
  // start with the prefix, or has nothing after it, is kept whole, so the result is not cut to an
  // empty string.
  const std::string prefix = RepName(scenario, parentRep) + " / ";
  return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0
             ? name.substr(prefix.size())
             : name;
}

// Elements 0, 5, 10 and 15 are the diagonal. The comparison is exact: a matrix that is off by
// rounding counts as a real one and is written.
bool IsIdentity(const std::array<double, 16>& m) {
  for (int i = 0; i < 16; ++i)
    if (m[static_cast<std::size_t>(i)] != (i % 5 == 0 ? 1.0 : 0.0)) return false;
  return true;
}

// Adds the node for one placement of a rep and returns its index; linking it to its parent is left
// to AddScene. Calls must come in the renderer's order, because each placement that draws takes
// the rep's next look.
int Builder::AddNode(int rep, int parentRep) {
  const RepDef& def = scenario_.reps[static_cast<std::size_t>(rep)];
  Json node = {{"name", NodeName(scenario_, rep, parentRep)}};
  // The matrix goes to nodes of other kinds than Rep, the sphere's translation and scale to Rep
  // nodes, so a node does not hold both, which glTF forbids.
  if (def.kind != RepKind::Rep && scenario_.HasMatrix(rep)) {
    const std::array<double, 16> matrix = scenario_.Matrix(rep);
    if (!IsIdentity(matrix)) node["matrix"] = Json(std::vector<double>(matrix.begin(), matrix.end()));
  }
  const std::vector<render::Look>& looks = sampler_.LooksOf(rep);
  int& drawn = drawnSoFar_[static_cast<std::size_t>(rep)];
  // Once the looks are used up, further placements get a node without a mesh. With one look and
  // two placements, the first is drawn and the second is an empty node.
  if (def.kind == RepKind::Rep && drawn < static_cast<int>(looks.size())) {
    const render::Look& look = looks[static_cast<std::size_t>(drawn++)];
    // A rep without a mesh is drawn as its sphere: the shared unit sphere, scaled by the radius
    // and moved to the centre.
    if (const std::shared_ptr<const RyxMesh>& mesh = scenario_.Mesh(rep)) {
      node["mesh"] = Mesh(*mesh, look, false);
    } else {
      const RepDetails& details = scenario_.Details(rep);
      if (sphere_ == nullptr) sphere_ = UnitSphere();
      node["mesh"] = Mesh(*sphere_, look, true);
      node["translation"] = {details.center[0], details.center[1], details.center[2]};
      node["scale"] = {details.radius, details.radius, details.radius};
    }
  }
  nodes_.push_back(node);
  const int index = static_cast<int>(nodes_.size()) - 1;
  // The first placement wins; it stands for the rep wherever no path tells which place is meant.
  if (firstNode_[static_cast<std::size_t>(rep)] < 0)
    firstNode_[static_cast<std::size_t>(rep)] = index;
  return index;
}

// The reps' tree, depth first and in order as the renderer walks it (a rep listed
// twice gets a node per place; a bag inside itself is not entered again), without
// recursion: a scene may nest deep.
void Builder::AddScene(Json& rootChildren) {
  struct Frame {
    int rep;
    int node;
    std::size_t next;  // the next child to visit
  };
  // Marks the reps now on the stack, not those seen before, so a bag may appear in several
  // branches and only its own descent is cut short.
  std::vector<char> onPath(scenario_.reps.size(), 0);
  std::set<std::vector<int>> wanted;  // the tour's paths and their leading parts
  // A path {3, 7, 9} adds {3}, {3, 7} and {3, 7, 9}, so that a bag on the way to the element can
  // be looked up as well as the element.
  for (const std::vector<int>& path : scenario_.tours[0].paths)
    for (std::size_t n = 1; n <= path.size(); ++n)
      wanted.emplace(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n));
  std::vector<int> chain;  // the reps of the stack, top first
  for (int top : scenario_.scene) {
    std::vector<Frame> stack;
    rootChildren.push_back(AddNode(top, -1));
    stack.push_back({top, rootChildren.back().get<int>(), 0});
    chain.assign(1, top);
    // emplace keeps the node already there, so when the same chain occurs twice the path refers to
    // its first place.
    if (wanted.count(chain) != 0) pathNode_.emplace(chain, stack.back().node);
    onPath[static_cast<std::size_t>(top)] = 1;
    while (!stack.empty()) {
      // A reference into the stack, valid until the push_back further down, which may move the
      // frames; nothing may use f after that.
      Frame& f = stack.back();
      const RepDef& def = scenario_.reps[static_cast<std::size_t>(f.rep)];
      const ChildList children = scenario_.Children(f.rep);
      if (def.kind == RepKind::Rep || f.next >= children.size()) {
        // Leaving the rep frees it for other branches, and chain shrinks together with the stack
        // so that the two keep describing the same path.
        onPath[static_cast<std::size_t>(f.rep)] = 0;
        stack.pop_back();
        chain.pop_back();
        continue;
      }
      // next moves on before the cycle test, so a skipped child is passed over instead of being
      // met again for ever.
      const int child = children[f.next++];
      if (onPath[static_cast<std::size_t>(child)] != 0) continue;
      const int parentNode = f.node, parentRep = f.rep;
      const int node = AddNode(child, parentRep);
      // The list appears with the first child, so a node without children has no such key; glTF
      // does not allow an empty one.
      nodes_[static_cast<std::size_t>(parentNode)]["children"].push_back(node);
      onPath[static_cast<std::size_t>(child)] = 1;
      stack.push_back({child, node, 0});
      chain.push_back(child);
      if (wanted.count(chain) != 0) pathNode_.emplace(chain, node);
    }
  }
}

// Picks the camera frames that become animation keys, as ascending indices into Cameras().
std::vector<std::size_t> Builder::Keys() const {
  const std::vector<CameraSample>& c = sampler_.Cameras();
  std::vector<std::size_t> keys;
  // Written as a negation so that a NaN rate, like zero or a negative one, keeps the full set of
  // frames.
  if (!(options_.fps > 0)) {
    for (std::size_t i = 0; i < c.size(); ++i)
      keys.push_back(i);
    return keys;
  }
  // Key j: the first frame at or after j / fps; the last frame always.
  const double step = 1000 / options_.fps;
  // The next grid time, in ms. At 30 fps the step is 33.3, so frames at 0, 20, 40, 60 and 80 give
  // keys at 0, 40 and 80: 20 falls short of 33.3 and 60 short of 66.7. The 1e-9 lets a frame that
  // misses its grid time by rounding still count.
  double next = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (c[i].ms + 1e-9 < next && i + 1 != c.size()) continue;
    keys.push_back(i);
    // A gap between frames can span several steps; they are all passed here, or the frames after
    // the gap would each become a key until the grid caught up.
    while (next <= c[i].ms + 1e-9)
      next += step;
  }
  return keys;
}

// Adds the one camera and its node, posed at the first frame, which must exist. It runs after
// AddScene, and the node index it records is what the animation and the scene list refer to.
void Builder::AddCamera() {
  const CameraSample& first = sampler_.Cameras().front();
  const ViewerDef& v = scenario_.viewer;
  // The floors keep the division defined and the ratio above zero, as glTF requires: 800 by 600
  // with square pixels gives 1.333, and a height of 0 is taken as 1.
  const double aspect = std::max(1e-6, static_cast<double>(v.width) / std::max(1.0f, v.height) *
                                           std::max(1e-6f, v.pixelAspect));
  // The depth range holds the scene from every place the camera takes.
  const std::array<double, 3>& centre = sampler_.SceneCenter();
  // The floor keeps zfar above zero even when the scene is a point with the eye on it.
  const double radius = std::max(sampler_.SceneRadius(), 1e-6);
  double far = 0;
  for (const CameraSample& c : sampler_.Cameras()) {
    const double dx = c.eye[0] - centre[0], dy = c.eye[1] - centre[1], dz = c.eye[2] - centre[2];
    // The far side of the scene's sphere with 1% to spare: an eye 10 from the centre of a scene of
    // radius 2 gives 12.02. Eye and centre are both in the host's axes, and the turn to glTF's
    // does not change distances.
    far = std::max(far, std::sqrt(dx * dx + dy * dy + dz * dz) + radius * 1.01);
  }
  Json camera = {{"name", "tour camera"}};
  if (first.perspective) {
    camera["type"] = "perspective";
    // znear is a fixed fraction of zfar because glTF wants it above zero in a perspective camera;
    // the orthographic one below may start at 0.
    camera["perspective"] = {
        {"yfov", first.angle}, {"aspectRatio", aspect}, {"znear", far * 1e-4}, {"zfar", far}};
  } else {
    camera["type"] = "orthographic";
    // glTF's magnifications are half extents, while zoom is the full height of the view: zoom 10
    // at aspect 1.5 gives ymag 5 and xmag 7.5.
    camera["orthographic"] = {{"xmag", first.zoom / 2 * aspect},
                              {"ymag", first.zoom / 2},
                              {"znear", 0.0},
                              {"zfar", far * 2}};
  }
  const CameraPose pose = PoseOf(first);
  nodes_.push_back({{"name", "tour camera"},
                    {"camera", 0},
                    {"translation", pose.translation},
                    {"rotation", pose.rotation}});
  cameraNode_ = static_cast<int>(nodes_.size()) - 1;
  camera_ = camera;
}

// Writes the camera's path as two linear channels over one set of times. Build calls it last,
// since the channels need cameraNode_ and the extras need the nodes of the whole scene.
void Builder::AddAnimation() {
  const std::vector<CameraSample>& c = sampler_.Cameras();
  const std::vector<std::size_t> keys = Keys();
  std::vector<float> times, translations, rotations;
  std::array<double, 4> last{0, 0, 0, 1};
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const CameraSample& sample = c[keys[k]];
    times.push_back(static_cast<float>(sample.ms / 1000));
    const CameraPose pose = PoseOf(sample);
    // q and −q are the same turn: the one nearer the key before, so that the linear
    // (shortest-arc) interpolation between keys turns the short way.
    std::array<double, 4> q = pose.rotation;
    // The dot product is negative when the two lie in opposite halves: after (0, 0, 0, 1), a key
    // (0, 0, 0.1, −0.995) gives −0.995 and is negated.
    if (k > 0 && q[0] * last[0] + q[1] * last[1] + q[2] * last[2] + q[3] * last[3] < 0)
      for (double& e : q)
        e = -e;
    // The sign as written is remembered, not the one PoseOf gave, so that the choice carries along
    // the whole run of keys.
    last = q;
    for (double t : pose.translation)
      translations.push_back(static_cast<float>(t));
    for (double e : q)
      rotations.push_back(static_cast<float>(e));
  }
  // The keys ascend in time, so the first and last are the bounds glTF demands of an animation
  // input. They come from the stored floats, not from the ms, and so match the buffer exactly.
  const int input = Accessor(View(times.data(), times.size() * 4, 0), kFloat, times.size(),
                             "SCALAR", Json::array({times.front()}), Json::array({times.back()}));
  const int translation =
      Accessor(View(translations.data(), translations.size() * 4, 0), kFloat, times.size(), "VEC3");
  const int rotation =
      Accessor(View(rotations.data(), rotations.size() * 4, 0), kFloat, times.size(), "VEC4");
  animation_ = {
      {"name", "tour"},
      {"samplers",
       Json::array({{{"input", input}, {"output", translation}, {"interpolation", "LINEAR"}},
                    {{"input", input}, {"output", rotation}, {"interpolation", "LINEAR"}}})},
      {"channels",
       Json::array({{{"sampler", 0}, {"target", {{"node", cameraNode_}, {"path", "translation"}}}},
                    {{"sampler", 1}, {"target", {{"node", cameraNode_}, {"path", "rotation"}}}}})},
      {"extras", {{"ryxTour", TourExtras()}}}};
  // A field that changes during the tour (a parallel camera's zoom as it reframes)
  // goes along per key: glTF's cameras have no channel for it.
  bool varies = false;
  // The comparison is exact and made at the keys, so a change that falls between two keys and is
  // undone by the second does not count.
  for (std::size_t k : keys)
    varies = varies || (c[k].perspective ? c[k].angle != c[0].angle : c[k].zoom != c[0].zoom);
  if (varies) {
    // One value per key, so entry k belongs to time k of the samplers' input.
    Json field = Json::array();
    for (std::size_t k : keys)
      field.push_back(c[k].perspective ? c[k].angle : c[k].zoom);
    animation_["extras"]["ryxTour"]["camera"]["field"] = field;
  }
}

// The node of `leaf` on `path`: the place of the path's part that is the leaf, or the
// leaf's first node when the path does not hold it.
int Builder::PathNode(const std::vector<int>& path, int leaf) const {
  // Searches from the end, so the deepest occurrence that has a node wins: for the path {2, 5, 8}
  // and leaf 5, the prefix {2, 5} is looked up. A prefix the walk did not place is passed over for
  // a shorter one.
  for (std::size_t n = path.size(); n > 0; --n) {
    if (path[n - 1] != leaf) continue;
    const auto found = pathNode_.find(
        std::vector<int>(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n)));
    if (found != pathNode_.end()) return found->second;
  }
  return leaf >= 0 && static_cast<std::size_t>(leaf) < firstNode_.size()
             ? firstNode_[static_cast<std::size_t>(leaf)]
             : -1;
}

// Uses the same keys as the ryxLook that Material writes, so a reader can treat both alike.
Json LookJson(const render::Look& look) {
  return {{"ambient", Triple(look.ambient)},
          {"diffuse", Triple(look.diffuse)},
          {"specular", Triple(look.specular)},
          {"opacity", look.opacity}};
}

// Gathers what glTF has no fields for: the tour's elements, steps and ghosting, with times in
// seconds and nodes as indices. It describes the first tour, the same one whose paths AddScene
// recorded.
Json Builder::TourExtras() const {
  const TourDef& tour = scenario_.tours[0];
  const ViewerDef& v = scenario_.viewer;
  // The rep's first node, or null for a negative or unknown rep and for one the walk did not
  // reach.
  auto nodeOf = [this](int rep) -> Json {
    if (rep < 0 || static_cast<std::size_t>(rep) >= firstNode_.size() ||
        firstNode_[static_cast<std::size_t>(rep)] < 0)
      return nullptr;
    return firstNode_[static_cast<std::size_t>(rep)];
  };
  Json elements = Json::array();
  for (std::size_t i = 0; i < tour.paths.size(); ++i) {
    const std::vector<int>& path = tour.paths[i];
    const int last = path.empty() ? -1 : path.back();
    const int parent = path.size() >= 2 ? path[path.size() - 2] : -1;
    const int node = PathNode(path, last);
    elements.push_back({{"index", i},
                        {"name", last >= 0 ? NodeName(scenario_, last, parent) : "-"},
                        {"path", PathText(scenario_, path)},
                        {"node", node >= 0 ? Json(node) : Json(nullptr)}});
    // Its sphere, from which the player's near plane is chosen as the renderer's is.
    const auto sphere = sampler_.ElementSpheres().find(static_cast<int>(i));
    // Centres are turned here because they stand in the extras, outside the root node whose matrix
    // turns the scene; the radius needs no change.
    if (sphere != sampler_.ElementSpheres().end())
      elements.back()["sphere"] = {{"center", ToYUp(sphere->second.center)},
                                   {"radius", sphere->second.radius}};
  }
  Json steps = Json::array();
  for (const StepSample& s : sampler_.Steps()) {
    const TourStep& step = s.step;
    Json j = {{"index", step.index},
              {"start", s.ms / 1000},
              {"kind", StepKindName(step.kind)},
              {"element", step.element >= 0 ? Json(step.element) : Json(nullptr)},
              // The controller's focus: the element in the orbit tour, the view in the
              // standard-views tour.
              {"focus", tour.Orbit() ? (step.element >= 0 ? Json(step.element) : Json(0))
                                       : Json(std::max(step.view, 0))}};
    // The view keys are left out altogether in an orbit tour, and null in the other kind where a
    // step has no view.
    if (!tour.Orbit()) {
      j["view"] = step.view >= 0 ? Json(step.view) : Json(nullptr);
      j["viewName"] = step.view >= 0 ? Json(StandardViewName(step.view)) : Json(nullptr);
    }
    steps.push_back(j);
  }
  Json views = Json::array();
  for (int i = 0; i < kStandardViews; ++i)
    views.push_back(StandardViewName(i));
  const CameraSample& first = sampler_.Cameras().front();
  // The seconds between frames, as the run drew them (null for a single frame).
  const double tickMs = sampler_.FrameIntervalMs();
  Json extras = {
      {"version", 1},
      {"title", options_.title},
      {"tour", tour.Orbit() ? "orbit" : "views"},
      {"highlight", tour.highlight},
      {"duration", sampler_.Cameras().back().ms / 1000},
      {"tick", tickMs > 0 ? Json(tickMs / 1000) : Json()},
      {"cameraNode", cameraNode_},
      {"camera",
       {{"projection", first.perspective ? "perspective" : "parallel"},
        {"aspect", static_cast<double>(v.width) / std::max(1.0f, v.height) * v.pixelAspect}}},
      {"scene", {{"center", ToYUp(sampler_.SceneCenter())}, {"radius", sampler_.SceneRadius()}}},
      {"elements", elements},
      {"steps", steps},
      {"views", views}};
  // The ghosting key is present only when some rep is ghosted, so its absence is how a player
  // learns there is none.
  if (!sampler_.Ghosted().empty()) {
    Json ghosted = Json::array(), focus = Json::array();
    for (int rep : sampler_.Ghosted())
      if (!nodeOf(rep).is_null()) ghosted.push_back(nodeOf(rep));
    // The leaf in focus is placed on the path of the element the running step shows.
    const std::vector<StepSample>& steps = sampler_.Steps();
    // From here steps means the samples, hiding the JSON array of that name above. s moves forward
    // only, which relies on both the steps and the focus samples being in order of time.
    std::size_t s = 0;
    for (const FocusSample& f : sampler_.Focus()) {
      // Advances to the last step that has begun: with steps at 0, 2000 and 4000 ms, a focus at
      // 2500 ends on the second.
      while (s + 1 < steps.size() && steps[s + 1].ms <= f.ms)
        ++s;
      // −1 when the focus comes before the first step or there are no steps; the rep's first node
      // then stands in for its place on a path.
      const int element = s < steps.size() && steps[s].ms <= f.ms ? steps[s].step.element : -1;
      const int node = element >= 0 && static_cast<std::size_t>(element) < tour.paths.size()
                           ? PathNode(tour.paths[static_cast<std::size_t>(element)], f.rep)
                       : nodeOf(f.rep).is_null() ? -1
                                                 : nodeOf(f.rep).get<int>();
      focus.push_back({{"start", f.ms / 1000}, {"node", node >= 0 ? Json(node) : Json(nullptr)}});
    }
    extras["ghosting"] = {{"nodes", ghosted},
                          {"look", LookJson(sampler_.GhostLook())},
                          {"start", sampler_.Cameras().front().ms / 1000},
                          {"end", sampler_.Cameras().back().ms / 1000},
                          {"focus", focus}};
  }
  return extras;
}

// Runs the parts in the order they depend on each other and assembles the document. The two
// per-rep vectors are sized first, since AddNode indexes them without a check.
TourAsset Builder::Build() {
  firstNode_.assign(scenario_.reps.size(), -1);
  drawnSoFar_.assign(scenario_.reps.size(), 0);
  // The root has to be node 0: the scene list and the lines below name it by that number.
  nodes_.push_back({{"name", options_.title.empty() ? "scene" : options_.title},
                    {"matrix", kZUpToYUp},
                    {"children", Json::array()}});
  // Collected apart rather than in nodes_[0] directly, because nodes_ grows during the walk and a
  // reference into it would be left dangling.
  Json children = Json::array();
  AddScene(children);
  nodes_[0]["children"] = children;
  if (children.empty()) nodes_[0].erase("children");
  AddCamera();
  AddAnimation();
  TourAsset asset;
  // GLB chunks must be a multiple of 4 bytes long. Padding here, before the length is taken, makes
  // byteLength match the data handed out.
  while (data_.size() % 4 != 0)
    data_.push_back(0);
  Json& d = asset.document;
  d["asset"] = {{"version", "2.0"}, {"generator", "ryx-tour"}};
  d["scene"] = 0;
  d["scenes"] = Json::array({{{"name", options_.title}, {"nodes", {0, cameraNode_}}}});
  d["nodes"] = nodes_;
  // glTF does not allow empty top-level arrays, so those that may be empty are written only when
  // filled.
  if (!meshes_.empty()) d["meshes"] = meshes_;
  if (!materials_.empty()) d["materials"] = materials_;
  if (!textures_.empty()) {
    d["images"] = images_;
    d["textures"] = textures_;
    // The one sampler that the textures refer to as 0. Its wrap modes are left out, as glTF's
    // default is to repeat.
    d["samplers"] = Json::array({{{"magFilter", 9729}, {"minFilter", 9987}}});  // linear
  }
  d["cameras"] = Json::array({camera_});
  d["animations"] = Json::array({animation_});
  d["accessors"] = accessors_;
  d["bufferViews"] = views_;
  d["buffers"] = Json::array({{{"byteLength", data_.size()}}});
  // Moved only after byteLength has been read from it.
  asset.data = std::move(data_);
  return asset;
}

std::string Dump(const Json& json) {
  // Compact output, with non-ASCII text kept as UTF-8. Names come from the scenario, and a broken
  // UTF-8 sequence in one is replaced; the library's default would throw and lose the export.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Little-endian as GLB demands, byte by byte so that the machine's own order does not matter: 2
// becomes 02 00 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// The scenario needs at least one tour and the sampler at least one camera frame, as the first of
// each is read without a check.
TourAsset BuildTourAsset(const Scenario& scenario, const TourSampler& sampler,
                         const TourAssetOptions& options) {
  return Builder(scenario, sampler, options).Build();
}

// Lays out a 12-byte header, then the JSON chunk and the binary chunk, each behind 8 bytes of
// length and type. The buffer in the document has no uri, which is how glTF points to the binary
// chunk.
std::vector<std::uint8_t> GlbBytes(const TourAsset& asset) {
  std::string json = Dump(asset.document);
  // Padded with spaces, which JSON ignores at its end; zeros would not parse. The binary data
  // comes already padded from Build.
  while (json.size() % 4 != 0)
    json.push_back(' ');
  std::vector<std::uint8_t> out;
  // For 101 bytes of JSON, padded to 104, and 40 of data this is 12 + 8 + 104 + 8 + 40 = 172. The
  // lengths are 32-bit fields, which limits the whole to under 4 GiB.
  const std::size_t total = 12 + 8 + json.size() + 8 + asset.data.size();
  out.reserve(total);
  PutU32(out, 0x46546C67);  // "glTF"
  PutU32(out, 2);
  PutU32(out, static_cast<std::uint32_t>(total));
  PutU32(out, static_cast<std::uint32_t>(json.size()));
  PutU32(out, 0x4E4F534A);  // "JSON"
  out.insert(out.end(), json.begin(), json.end());
  PutU32(out, static_cast<std::uint32_t>(asset.data.size()));
  PutU32(out, 0x004E4942);  // "BIN"
  out.insert(out.end(), asset.data.begin(), asset.data.end());
  return out;
}

std::string GltfText(const TourAsset& asset) {
  // A copy, so the asset keeps a buffer without a uri and can still be written as GLB.
  Json document = asset.document;
  document["buffers"][0]["uri"] =
      "data:application/octet-stream;base64," + Base64(asset.data.data(), asset.data.size());
  return Dump(document);
}

std::string Base64(const std::uint8_t* bytes, std::size_t size) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for every started group of three bytes: 4 bytes need 8.
  out.reserve((size + 2) / 3 * 4);
  for (std::size_t i = 0; i < size; i += 3) {
    // Missing bytes at the end count as zero. The single byte 0x4D gives n = 0x4D0000, whose top
    // two groups of six bits are 19 and 16, hence \"TQ==\".
    const std::uint32_t n = static_cast<std::uint32_t>(bytes[i]) << 16 |
                            (i + 1 < size ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0) |
                            (i + 2 < size ? bytes[i + 2] : 0);
    out.push_back(kDigits[n >> 18 & 63]);
    out.push_back(kDigits[n >> 12 & 63]);
    // The third character exists from the second byte on and the fourth with the third; otherwise
    // '=' keeps the group at four.
    out.push_back(i + 1 < size ? kDigits[n >> 6 & 63] : '=');
    out.push_back(i + 2 < size ? kDigits[n & 63] : '=');
  }
  return out;
}

}  // namespace ryxtour::gltf

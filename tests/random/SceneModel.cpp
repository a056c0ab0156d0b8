// A random scene on the host layer, its expected look and its comparison.
#include "SceneModel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "RyxObject.h"

namespace {

const char* const kInterfaces[] = {"RyxIPLMProducts", "RyxIImmUITreeNode", "RyxIImmObjectNavigate",
                                   "RyxIVisuSomething"};

// The material is printed as an address, so two materials of the same colour still read as
// different ones. Children appear only as a number here; Compare adds their names when the lists
// differ.
std::string Describe(const RepLook& l) {
  std::ostringstream out;
  out << "attributes(a=" << l.attributes.a << " b=" << l.attributes.b
      << " rgba=" << l.attributes.red << "," << l.attributes.green << "," << l.attributes.blue
      << "," << l.attributes.alpha << ") inheritance=0x" << std::hex << l.inheritance << std::dec
      << " material=" << l.material << " mode=" << l.materialMode << " styles={";
  for (const auto& s : l.styles)
    out << "(" << s.first << "," << s.second << ")";
  out << "} children=" << l.children.size();
  return out.str();
}

// How the style slots differ: entries added, dropped or changed in value.
std::string StyleChange(const std::vector<std::pair<int, int>>& expected,
                        const std::vector<std::pair<int, int>>& actual) {
  std::string out;
  // Gives a pointer into the vector it was passed, or null when the slot has no entry, which the
  // two loops below read as added or dropped.
  auto find = [](const std::vector<std::pair<int, int>>& styles, int slot) {
    for (const auto& s : styles)
      if (s.first == slot) return &s;
    return static_cast<const std::pair<int, int>*>(nullptr);
  };
  // Two passes are needed: this one finds added and changed slots, the next one slots that are
  // gone. Expected (0,3) (2,5) against actual (0,4) (1,7) gives "slot 0 left at 4 instead of 3,
  // entry (1, 7) added, slot 2 dropped".
  for (const auto& a : actual) {
    const auto* e = find(expected, a.first);
    if (e == nullptr)
      out += (out.empty() ? "" : ", ") + std::string("entry (") + std::to_string(a.first) + ", " +
             std::to_string(a.second) + ") added";
    else if (e->second != a.second)
      out += (out.empty() ? "" : ", ") + std::string("slot ") + std::to_string(a.first) +
             " left at " + std::to_string(a.second) + " instead of " + std::to_string(e->second);
  }
  for (const auto& e : expected)
    if (find(actual, e.first) == nullptr)
      out +=
          (out.empty() ? "" : ", ") + std::string("slot ") + std::to_string(e.first) + " dropped";
  return out;
}

// Takes out every occurrence, since a bag or a viewer may hold the same rep twice. The pointer is
// only compared, not followed, so the rep may already be destroyed.
void EraseAll(std::vector<Ryx3DRep*>& v, const Ryx3DRep* rep) {
  v.erase(std::remove(v.begin(), v.end(), rep), v.end());
}

}  // namespace

// Makes one rep that has no parent yet; Build links it. The id returned is the index into nodes_,
// and children, topLevel_ and the vectors of a SceneLook all use it, so a node must keep its place
// until DestroyAll. CreateRep has to succeed here, which is why the scene is built before SetUp
// arms its allocation failure.
int SceneModel::Add(NodeKind kind, Random& rng) {
  Ryx3DRep* rep = nullptr;
  switch (kind) {
    case NodeKind::Rep:
      rep = Ryx3DRep::CreateRep();
      break;
    case NodeKind::Bag:
      rep = Ryx3DBagRep::CreateRep();
      break;
    case NodeKind::PLMBag:
      rep = Ryx3DPLMBagRep::CreateRep();
      break;
  }
  const int id = static_cast<int>(nodes_.size());
  // The letter gives the kind and the number the id in log lines: "r5" is a plain rep, "b0" a bag,
  // "p3" a PLM bag.
  const char prefix = kind == NodeKind::Rep ? 'r' : kind == NodeKind::Bag ? 'b' : 'p';
  nodes_.push_back(SceneNode{kind, rep, true, {}, prefix + std::to_string(id)});
  rep->SetName(nodes_.back().name.c_str());
  Decorate(nodes_.back(), rng);
  return id;
}

// materials_ is the pool for the scene being built. The first call finds it empty and makes a
// material; later calls reuse one 40 times in 100, which gives materials with several users for
// CheckMaterialReferences to count.
void SceneModel::GiveMaterial(Ryx3DRep* rep, Random& rng) {
  RyxGraphicMaterial* material = nullptr;
  if (!materials_.empty() && rng.Percent(40)) {
    material = rng.Pick(materials_);  // shared by several reps
  } else {
    material = new RyxGraphicMaterial();
    material->SetColor(1, rng.Unit(), rng.Unit(), rng.Unit());
    materials_.push_back(material);
  }
  rep->SetMaterial(material);
}

// What is not drawn stays as the host created it. A draw added, removed or moved here shifts all
// later draws of the episode, so seeds noted earlier would then replay a different scene.
void SceneModel::Decorate(SceneNode& node, Random& rng) {
  Ryx3DRep* rep = node.rep;
  RyxGraphicAttributeSet set;
  if (rng.Percent(60)) {
    set.a = rng.Below(2);
    set.b = rng.Below(256);
    set.red = rng.Below(256);
    set.green = rng.Below(256);
    set.blue = rng.Below(256);
    set.alpha = rng.Below(256);
  }
  rep->SetGraphicAttributeSet(set);
  // The whole field: inheritance bits and, above them, host flags.
  if (rng.Percent(70)) rep->SetInheritanceField(static_cast<unsigned int>(rng.Next()));

  // Materials: forced (2) or not (1); mode 2 without a material too.
  const int m = rng.Below(100);
  // Out of 100 values, 0 to 39 give a material, 40 to 49 only mode 2, and 50 to 99 leave both
  // alone.
  if (m < 40) {
    GiveMaterial(rep, rng);
    rep->SetMaterialMode(rng.Percent(65) ? 2 : 1);
  } else if (m < 50) {
    rep->SetMaterialMode(2);
  }

  // Model objects: none, an identificator without one, or one with some of the leaf
  // interfaces (or only another interface).
  const int id = rng.Below(100);
  // 0 to 9 give an identificator around null, 10 to 34 none at all, and 35 to 99 a model object.
  // Each interface name is drawn on its own, so the object may also offer none of them.
  if (id < 10) {
    rep->SetModelIdentificator(new RyxModelIdentificator(nullptr));
  } else if (id >= 35) {
    std::vector<std::string> offered;
    for (const char* name : kInterfaces)
      if (rng.Percent(node.kind == NodeKind::Rep ? 45 : 20)) offered.push_back(name);
    rep->SetModelIdentificator(new RyxModelIdentificator(new RyxModelObject(offered)));
  }

  if (node.kind == NodeKind::PLMBag) {
    // The cast holds because Add creates nodes of this kind through Ryx3DPLMBagRep::CreateRep.
    Ryx3DPLMBagRep* plm = static_cast<Ryx3DPLMBagRep*>(rep);
    for (int slot = 0; slot < 4; ++slot)
      if (rng.Percent(45)) plm->SetPLMRenderingStyle(slot, rng.Below(10));
  }

  // Spheres: usable (flags with bit 0 or 2) or not, radius 0 at times; bags usually
  // take their subtree's.
  if (node.kind == NodeKind::Rep || rng.Percent(12)) {
    // Eight of the ten entries have bit 0 or bit 2 set; only 0 and 2 have neither. The repeated 5
    // makes the usual case the most frequent.
    static const int kFlags[] = {5, 5, 5, 5, 1, 4, 7, 0, 2, 3};
    RyxMathPointf centre(rng.Uniform(-20, 20), rng.Uniform(-20, 20), rng.Uniform(-5, 5));
    float radius = rng.Percent(10) ? 0.0f : rng.Uniform(0.1f, 4.0f);
    if (rng.Percent(3)) {  // far out, or huge: finite, near the end of the float range
      const float far = rng.Percent(50) ? 3e38f : 1e30f;
      centre = RyxMathPointf(rng.Percent(50) ? far : -far, rng.Uniform(-far, far), 0);
      radius = rng.Percent(50) ? rng.Uniform(0, 3e38f) : 1e-30f;
    }
    rep->SetBoundingElement(Ryx3DBoundingSphere(centre, radius, kFlags[rng.Below(10)]));
  }

  if (node.kind != NodeKind::Rep && rng.Percent(40)) {
    // An even scale on the diagonal and a shift in elements 12 to 14. Half the scales are exactly
    // 1, the others lie in [0.5, 2): a Unit() of 0.75 gives 1.625, and the same value would give a
    // shift of 5 in x or y and 1.5 in z.
    double v[16] = {0};
    const double s = rng.Percent(50) ? 1.0 : 0.5 + 1.5 * rng.Unit();
    v[0] = v[5] = v[10] = s;
    v[15] = 1;
    v[12] = 20 * rng.Unit() - 10;
    v[13] = 20 * rng.Unit() - 10;
    v[14] = 6 * rng.Unit() - 3;
    if (rng.Percent(3)) {  // a placement that takes its subtree to the end of the range
      // Each value still fits a float by itself, but two nested bags scaled by 1e20 multiply to
      // 1e40, which only a double can hold.
      v[0] = v[5] = v[10] = rng.Percent(50) ? 1e20 : 1e-20;
      v[12] = rng.Percent(50) ? 1e38 : -1e38;
    }
    static_cast<Ryx3DBagRep*>(rep)->SetMatrix(Ryx4x4Matrix(v));
  }
}

// Ids 0 to tops - 1 are the top-level bags and the rest hang below some bag. With tops 3 and total
// 10, nodes 0 to 2 are bags and 3 to 9 are children. As tops is at least 1, there is a bag to pick
// before the first child needs a parent.
void SceneModel::Build(Random& rng) {
  const int tops = rng.Between(1, 4);
  const int total = tops + rng.Between(1, 20);
  // Ids of the bags in ascending order. The first `tops` entries are the top-level ones, which the
  // choice of a bag from further down relies on.
  std::vector<int> bags;
  for (int i = 0; i < total; ++i) {
    NodeKind kind;
    if (i < tops) {
      kind = rng.Percent(50) ? NodeKind::Bag : NodeKind::PLMBag;
    } else {
      const int k = rng.Weighted({50, 25, 25});
      kind = k == 0 ? NodeKind::Rep : k == 1 ? NodeKind::Bag : NodeKind::PLMBag;
    }
    const int id = Add(kind, rng);
    if (i >= tops) {
      // Each child below an earlier bag: the graph has no cycle.
      const int parent = rng.Pick(bags);
      static_cast<Ryx3DBagRep*>(nodes_[static_cast<size_t>(parent)].rep)
          ->AddChild(nodes_[static_cast<size_t>(id)].rep);
      // The model keeps its own copy of the host's child list, and NewPath walks this copy, so
      // both must change together.
      nodes_[static_cast<size_t>(parent)].children.push_back(id);
    }
    if (kind != NodeKind::Rep) bags.push_back(id);
  }
  // Shared sub-graphs: a rep under a second parent (or twice under the same one).
  const int shared = rng.Between(0, 3);
  for (int k = 0; k < shared && total > 1; ++k) {
    // Starts at 1 because node 0 has no earlier bag. Taking parents only from lower ids keeps the
    // graph free of cycles: child 5 with bags 0, 1, 4 and 7 may go under 0, 1 or 4. A top-level
    // bag other than node 0 can become a child this way too.
    const int child = rng.Between(1, total - 1);
    std::vector<int> earlier;
    for (int b : bags)
      if (b < child) earlier.push_back(b);
    if (earlier.empty()) continue;
    const int parent = rng.Pick(earlier);
    static_cast<Ryx3DBagRep*>(nodes_[static_cast<size_t>(parent)].rep)
        ->AddChild(nodes_[static_cast<size_t>(child)].rep);
    nodes_[static_cast<size_t>(parent)].children.push_back(child);
  }
  // The builder is done with its materials: each lives while a rep uses it.
  for (RyxGraphicMaterial* material : materials_)
    material->Destroy();
  // The pool gave up its own references just above, so its pointers must not be handed out again.
  // From here on a material should have exactly one reference for each rep using it, which
  // CheckMaterialReferences tests.
  materials_.clear();

  // The main viewer shows the top-level bags, one of them at times twice, at times a
  // bag from further down too (reached twice by the ghosting), or a plain rep.
  for (int i = 0; i < tops; ++i)
    topLevel_[0].push_back(i);
  if (rng.Percent(30)) topLevel_[0].push_back(rng.Below(tops));
  // Entries from index `tops` on are the bags further down. With tops 2 and bags 0, 1, 4, 7 the
  // draw is index 2 or 3, so bag 4 or 7; without such a bag the step is skipped.
  if (rng.Percent(20) && static_cast<int>(bags.size()) > tops)
    topLevel_[0].push_back(
        bags[static_cast<size_t>(rng.Between(tops, static_cast<int>(bags.size()) - 1))]);
  if (rng.Percent(15)) topLevel_[0].push_back(rng.Between(tops, total - 1));
  // A Fisher-Yates shuffle on the tester's own generator, so the order follows from the seed and
  // not from the standard library. It spreads the repeated and the deeper entries among the
  // top-level bags.
  for (size_t i = topLevel_[0].size(); i > 1; --i)
    std::swap(topLevel_[0][i - 1],
              topLevel_[0][static_cast<size_t>(rng.Below(static_cast<int>(i)))]);
  // The other viewer shows some of the same.
  for (int id : topLevel_[0])
    if (rng.Percent(60)) topLevel_[1].push_back(id);
  // Keeps the second viewer from being empty; the fallback may be any node, a plain rep included.
  if (topLevel_[1].empty()) topLevel_[1].push_back(rng.Below(total));

  // Slot 0 is listed twice and so comes up one time in three. The choice is kept per viewer slot
  // and applied by Furnish, so a viewer made later for the same slot gets the same setting.
  static const int kSlots[] = {-1, 0, 0, 1, 2, 3};
  styleSlot_[0] = kSlots[rng.Below(6)];
  styleSlot_[1] = kSlots[rng.Below(6)];
}

void SceneModel::Camera(Ryx3DViewpoint& vp, Random& rng) {
  const RyxMathPointf target(rng.Uniform(-5, 5), rng.Uniform(-5, 5), rng.Uniform(-2, 2));
  RyxMathPointf origin;
  // Draws again until origin and target are at least 2 apart, so that the sight vector has a
  // length from which a direction can be made.
  do {
    origin = RyxMathPointf(rng.Uniform(-60, 60), rng.Uniform(-60, 60), rng.Uniform(-30, 40));
  } while ((origin - target).Norm() < 2.0f);
  const RyxMathVectorf sight = target - origin;
  vp.SetOrigin(origin);
  vp.SetTarget(target);
  vp.SetSightDirectionAs(RyxMathDirectionf(sight));
  // Up: square to the sight, or the world's z (not quite square) at times.
  const RyxMathVectorf z(0, 0, 1);
  // The double cross product leaves the part of z that is square to the sight, times the squared
  // length of the sight: a sight of (3, 0, 0) gives (0, 0, 9). Looking straight up or down it
  // shrinks to nothing, and the tilted vector on the next line takes over.
  RyxMathVectorf up = (sight ^ z) ^ sight;
  if (up.Norm() < 1e-3f || rng.Percent(20)) up = RyxMathVectorf(0.1f, 0.2f, 1.0f);
  vp.SetUpDirection(RyxMathDirectionf(up));
  vp.SetProjectionType(rng.Percent(70) ? RyxPerspectiveProjection : RyxParallelProjection);
  float zoom = rng.Uniform(0.5f, 60.0f);
  float angle = rng.Uniform(0.2f, 1.5f);
  vp.SetZoom(zoom);
  vp.SetAngle(angle);
  // One camera in five projects along a direction up to 3 off the sight in x and in y, instead of
  // along the sight itself.
  if (rng.Percent(20)) {
    vp.SetProjectionDirectionAs(RyxMathDirectionf(
        RyxMathVectorf(sight.x + rng.Uniform(-3, 3), sight.y + rng.Uniform(-3, 3), sight.z)));
  }
}

// Needs Build to have run. Destroy takes dead ids out of topLevel_, so the reps added here are
// alive; an id listed twice is added twice, in the order Capture will later read back.
void SceneModel::Furnish(int slot, RyxVizViewer& viewer, Random& rng) {
  Ryx3DViewpoint& main = viewer.GetMain3DViewpoint();
  Camera(main, rng);
  main.SetStyleSlot(styleSlot_[slot]);
  for (int id : topLevel_[slot])
    main.AddRep(nodes_[static_cast<size_t>(id)].rep);
}

// Removes one rep from the host, from the model and from the expected look together, so that its
// absence is not reported as a difference. Its children stay alive in the model, perhaps without a
// parent. A second call for the same id does nothing.
void SceneModel::Destroy(int id, SceneLook& expected) {
  SceneNode& node = nodes_[static_cast<size_t>(id)];
  if (!node.alive) return;
  Ryx3DRep* rep = node.rep;
  rep->DestroyRep();
  // The entry stays in nodes_ as a dead one; erasing it would shift the ids of all later nodes.
  node.alive = false;
  node.children.clear();
  for (SceneNode& other : nodes_)
    other.children.erase(std::remove(other.children.begin(), other.children.end(), id),
                         other.children.end());
  for (std::vector<int>& top : topLevel_)
    top.erase(std::remove(top.begin(), top.end(), id), top.end());
  // `expected` may not have been captured yet, in which case its vectors are empty.
  if (static_cast<size_t>(id) < expected.present.size())
    expected.present[static_cast<size_t>(id)] = false;
  for (RepLook& look : expected.reps)
    EraseAll(look.children, rep);
  for (std::vector<Ryx3DRep*>& top : expected.topLevel)
    EraseAll(top, rep);
}

// Reps already destroyed during the episode are passed over, so none is destroyed twice. Ids
// become invalid here, as nodes_ is emptied.
void SceneModel::DestroyAll() {
  for (SceneNode& node : nodes_) {
    if (!node.alive) continue;
    node.rep->DestroyRep();
    node.alive = false;
  }
  nodes_.clear();
  topLevel_[0].clear();
  topLevel_[1].clear();
}

// Reads the rep without changing it. The material is kept by identity, so an equal copy put in its
// place counts as a difference. A rep without a child list gets empty children.
RepLook SceneModel::LookOf(const Ryx3DRep* rep) {
  RepLook l;
  rep->GetGraphicAttributeSet(l.attributes);
  l.inheritance = rep->GetInheritanceMode();
  l.material = rep->GetMaterial();
  l.materialMode = rep->GetMaterialMode();
  if (rep->IsAKindOf("Ryx3DPLMBagRep"))
    l.styles = static_cast<const Ryx3DPLMBagRep*>(rep)->GetNonZeroPLMRenderingStyles();
  if (const list<Ryx3DRep>* children = rep->GetChildren())
    for (int i = 0; i < children->Size(); ++i)
      l.children.push_back((*children)[i]);
  return l;
}

SceneLook SceneModel::Capture(RyxVizViewer* const viewers[2]) const {
  SceneLook look;
  // Sized for dead nodes as well, so that index i means the same node in two looks taken at
  // different times. A dead node keeps a default look and present = false.
  look.reps.resize(nodes_.size());
  look.present.resize(nodes_.size(), false);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (!nodes_[i].alive) continue;
    look.present[i] = true;
    look.reps[i] = LookOf(nodes_[i].rep);
  }
  for (int s = 0; s < 2; ++s) {
    if (viewers[s] == nullptr) continue;
    const Ryx3DViewpoint& main = viewers[s]->GetMain3DViewpoint();
    const list<Ryx3DRep>& reps = main.GetRepList();
    for (int i = 0; i < reps.Size(); ++i)
      look.topLevel[s].push_back(reps[i]);
    look.styleSlot[s] = main.GetStyleSlot();
  }
  return look;
}

std::string SceneModel::NameOf(const Ryx3DRep* rep) const {
  if (rep == nullptr) return "null";
  // Only addresses are compared, so a pointer to a destroyed rep may be asked about and gives "?".
  // The test for alive matters because a new rep can be given the address of a dead one.
  for (const SceneNode& node : nodes_)
    if (node.alive && node.rep == rep) return node.name;
  return "?";
}

// Returns an empty string when the looks agree. At most six differing reps are described, to keep
// a report readable, but the viewers are compared in any case. `actual` must come from Capture on
// the present nodes, as it is indexed without a size check.
std::string SceneModel::Compare(const SceneLook& expected, const SceneLook& actual) const {
  std::ostringstream out;
  int differences = 0;
  auto names = [this](const std::vector<Ryx3DRep*>& reps) {
    std::string s = "[";
    for (size_t i = 0; i < reps.size(); ++i)
      s += (i ? " " : "") + NameOf(reps[i]);
    return s + "]";
  };
  for (size_t i = 0; i < nodes_.size() && differences < 6; ++i) {
    // A node missing from either look is left out: there is nothing to compare for a destroyed
    // rep.
    if (i >= expected.present.size() || !expected.present[i] || !actual.present[i]) continue;
    const RepLook& e = expected.reps[i];
    const RepLook& a = actual.reps[i];
    std::vector<std::string> fields;
    if (a.attributes != e.attributes) fields.push_back("graphic attributes");
    if (a.inheritance != e.inheritance) fields.push_back("inheritance field");
    if (a.material != e.material) fields.push_back("material");
    if (a.materialMode != e.materialMode) fields.push_back("material mode");
    if (a.styles != e.styles)
      fields.push_back("PLM styles (" + StyleChange(e.styles, a.styles) + ")");
    // Order and repeats count: a child put back at another place in its bag is a difference.
    if (a.children != e.children) fields.push_back("children");
    if (fields.empty()) continue;
    ++differences;
    out << "  " << nodes_[i].name << ":";
    for (const std::string& f : fields)
      out << " " << f;
    out << "\n    expected " << Describe(e) << "\n    actual   " << Describe(a);
    if (a.children != e.children)
      out << "\n    children expected " << names(e.children) << " actual " << names(a.children);
    out << "\n";
  }
  for (int s = 0; s < 2; ++s) {
    if (expected.topLevel[s] != actual.topLevel[s]) {
      out << "  viewer " << s << " top-level reps: expected " << names(expected.topLevel[s])
          << " actual " << names(actual.topLevel[s]) << "\n";
      ++differences;
    }
    if (expected.styleSlot[s] != actual.styleSlot[s]) {
      out << "  viewer " << s << " style slot: expected " << expected.styleSlot[s] << " actual "
          << actual.styleSlot[s] << "\n";
      ++differences;
    }
  }
  return out.str();
}

// Counts the live reps on each material and compares that with the material's own reference count,
// so both a lost and a surplus reference show. A material on three live reps with a count of 4
// gives one line; an empty string means that all agree. Only materials found on a live rep are
// looked at.
std::string SceneModel::CheckMaterialReferences() const {
  std::map<RyxGraphicMaterial*, int> users;
  for (const SceneNode& node : nodes_)
    if (node.alive && node.rep->GetMaterial() != nullptr) ++users[node.rep->GetMaterial()];
  std::ostringstream out;
  for (const auto& [material, count] : users)
    if (material->GetReferenceCount() != count)
      out << "  material " << material << ": " << material->GetReferenceCount()
          << " references, used by " << count << " live reps\n";
  return out.str();
}

// A shared material counts once: three reps on one material and a fourth on another give 2. SetUp
// keeps the number from before the first operation.
int SceneModel::DistinctMaterials() const {
  std::set<RyxGraphicMaterial*> used;
  for (const SceneNode& node : nodes_)
    if (node.alive && node.rep->GetMaterial() != nullptr) used.insert(node.rep->GetMaterial());
  return static_cast<int>(used.size());
}

int SceneModel::AliveCount() const {
  int n = 0;
  for (const SceneNode& node : nodes_)
    n += node.alive ? 1 : 0;
  return n;
}

// The first number covers all nodes, dead ones too, and includes both bag counts: "12 reps (3
// bags, 2 PLM bags)" leaves 7 plain reps.
std::string SceneModel::Summary() const {
  std::ostringstream out;
  int bags = 0;
  int plm = 0;
  for (const SceneNode& node : nodes_) {
    bags += node.kind == NodeKind::Bag ? 1 : 0;
    plm += node.kind == NodeKind::PLMBag ? 1 : 0;
  }
  out << nodes_.size() << " reps (" << bags << " bags, " << plm << " PLM bags)";
  for (int s = 0; s < 2; ++s) {
    out << "; viewer " << s << " style slot " << styleSlot_[s] << " shows [";
    for (size_t i = 0; i < topLevel_[s].size(); ++i)
      out << (i ? " " : "") << nodes_[static_cast<size_t>(topLevel_[s][i])].name;
    out << "]";
  }
  return out.str();
}

// Reads "scene" and "reps" into rep definitions.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scenario/ScenarioError.h"
#include "scenario/ScenarioParts.h"
#include "scenario/RepGraph.h"

namespace ryxtour {
namespace {

// A value still to be read: a rep definition, or a name standing for one, to be put
// in `slot` of the scene list or of a bag's children.
struct Entry {
  // Borrowed from the document, not owned. Read drains the stack inside the callback that supplies
  // the element, so no entry is left pointing at it once the callback returns.
  const Json* value;
  std::string pointer;
  int parent;  // kInScene, kInReps or the index of the bag holding it
  std::size_t slot;
};

// A name standing for a rep, resolved once every definition is known.
struct NameRef {
  // Either kInScene or a bag's index. Drain never records a name for kInReps, since "reps" accepts
  // definitions only.
  int parent;
  std::size_t slot;
  // Held as a copy, because names are looked up only after every element has been read and the
  // JSON value is no longer at hand.
  std::string name;
};

const char* KindName(RepKind kind) {
  switch (kind) {
    case RepKind::Rep:
      return "rep";
    case RepKind::Bag:
      return "bag";
    case RepKind::PlmBag:
      return "plmbag";
  }
  return "rep";
}

// FindKind and KindNames both walk this table, so a new kind must be added here as well as in
// KindName, or definitions that use it are refused as unknown.
constexpr RepKind kKinds[] = {RepKind::Rep, RepKind::Bag, RepKind::PlmBag};

// The kind named `name`, by the names KindName gives; false when there is none.
bool FindKind(const std::string& name, RepKind& kind) {
  for (RepKind k : kKinds) {
    if (name == KindName(k)) {
      kind = k;
      return true;
    }
  }
  return false;
}

// " (expected \"rep\", \"bag\" or \"plmbag\")": every kind a definition may give.
std::string KindNames() {
  std::string names = " (expected ";
  const std::size_t count = sizeof kKinds / sizeof kKinds[0];
  for (std::size_t k = 0; k < count; ++k) {
    // With three kinds, k = 1 adds ", " and k = 2 adds " or ", since only then does k + 1 equal
    // count.
    if (k > 0) names += k + 1 == count ? " or " : ", ";
    names += Quoted(KindName(kKinds[k]));
  }
  return names + ")";
}

// A definition as it is read: the rep, its name, and where what it holds goes.
struct Reading {
  Scenario& scenario;
  // Refers into scenario.reps, so no rep may be added while a Reading is in use. Define keeps to
  // this by queuing children instead of reading them on the spot.
  RepDef& rep;
  std::string name;
  RepDetails& Details() { return scenario.OwnDetails(rep); }
};

// Lets both bag kinds through and refuses a plain rep. It depends on r.rep.kind and r.name, so
// both must have been read before it is called.
void RequireBag(const Reading& r, const std::string& pointer, const char* what) {
  if (r.rep.kind == RepKind::Rep)
    Fail(pointer,
         std::string("only bags have ") + what + "; " + Quoted(r.name) + " is a \"rep\"");
}

// A null material counts as none given. Otherwise the color goes into the scenario's shared list
// and the rep keeps its index there, while the mode is stored on the rep itself.
void ReadMaterial(const Json& value, const std::string& pointer, Reading& r) {
  if (value.is_null()) return;
  MaterialDef material;
  RequireObject(value, pointer, {"color", "mode"});
  const std::string colorPointer = PointerMember(pointer, "color");
  const Json& color = RequireMember(value, pointer, "color");
  RequireArraySize(color, colorPointer, 3, "numbers");
  for (std::size_t i = 0; i < 3; ++i) {
    material.color[i] = ReadNumber(color[i], PointerIndex(colorPointer, i));
    RequireRange(material.color[i], PointerIndex(colorPointer, i), 0, true, 1, true);
  }
  if (const Json* mode = FindMember(value, "mode"))
    r.rep.materialMode =
        static_cast<std::uint8_t>(ReadInteger(*mode, PointerMember(pointer, "mode"), 1, 2));
  // The size before the append is the index the new material gets: the first one is 0.
  r.rep.material = static_cast<int>(r.scenario.materials.size());
  r.scenario.materials.push_back(material);
}

// "styles": {"slot": value, ...}, PLM bags only.
void ReadStyles(const Json& value, const std::string& pointer, Reading& r) {
  if (r.rep.kind != RepKind::PlmBag)
    Fail(pointer, "only PLM bags (\"plmbag\") have rendering styles; " + Quoted(r.name) +
                      " is a \"" + KindName(r.rep.kind) + "\"");
  if (!value.is_object())
    Fail(pointer, std::string("expected an object of slot numbers and style values, found ") +
                      TypeName(value));
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    // Comment keys must be skipped before the slot check, which would refuse them for not being
    // numbers.
    if (IsComment(key, it.value(), pointer)) continue;
    const std::string slotPointer = PointerMember(pointer, key);
    // Ten digits at most keep std::stoll from overflowing, and refusing leading zeros gives each
    // slot one spelling: "0" and "12" pass, "07" does not. "2147483648" passes here but is refused
    // below for exceeding INT_MAX.
    bool digits = !key.empty() && key.size() <= 10 && (key.size() == 1 || key[0] != '0');
    for (char c : key)
      digits = digits && c >= '0' && c <= '9';
    const long long slot = digits ? std::stoll(key) : -1;
    if (slot < 0 || slot > INT_MAX)
      Fail(slotPointer,
           "a style slot is written as a slot number, such as \"0\"; found " + Quoted(key));
    const int style = static_cast<int>(ReadInteger(it.value(), slotPointer, INT_MIN, INT_MAX));
    r.Details().styles.emplace_back(static_cast<int>(slot), style);
  }
}

void ReadSphere(const Json& value, const std::string& pointer, Reading& r) {
  RequireObject(value, pointer, {"center", "radius", "flags"});
  RepDetails& rep = r.Details();
  rep.center =
      ReadCoordinates(RequireMember(value, pointer, "center"), PointerMember(pointer, "center"));
  const std::string radiusPointer = PointerMember(pointer, "radius");
  rep.radius = ReadFloat(RequireMember(value, pointer, "radius"), radiusPointer);
  // With no finite upper limit, this refuses negative radii; the magnitude check on the next line
  // sets the upper bound.
  RequireRange(rep.radius, radiusPointer, 0, true, INFINITY, true);
  // The bound is tested on the double from the document, since rep.radius has already been rounded
  // to a float.
  RequireSceneMagnitude(value["radius"].get<double>(), radiusPointer);  // as written
  if (const Json* flags = FindMember(value, "flags"))
    rep.flags =
        static_cast<std::uint8_t>(ReadInteger(*flags, PointerMember(pointer, "flags"), 0, 7));
  rep.hasSphere = true;
}

// Reads the fields of one definition, its children apart.
void ReadRepFields(const Json& value, const std::string& pointer, Reading& r) {
  // "children" is listed so that the field check accepts it, although Define reads it afterwards.
  RequireObject(value, pointer,
                {"name", "kind", "model", "matrix", "children", "material", "styles", "sphere"});
  RepDef& rep = r.rep;
  // The name comes first because later messages quote it, and the kind follows because the matrix
  // and styles checks depend on it.
  r.name = ReadString(RequireMember(value, pointer, "name"), PointerMember(pointer, "name"));
  if (r.name.empty()) Fail(PointerMember(pointer, "name"), "a rep name must not be empty");
  r.scenario.SetOwnName(rep, r.name);
  const std::string kindPointer = PointerMember(pointer, "kind");
  const std::string kind = ReadString(RequireMember(value, pointer, "kind"), kindPointer);
  if (!FindKind(kind, rep.kind)) Fail(kindPointer, "unknown kind " + Quoted(kind) + KindNames());

  // A null model is the same as none. An empty array still sets hasModel, giving a model object
  // that offers no interfaces.
  if (const Json* model = FindMember(value, "model"); model != nullptr && !model->is_null()) {
    const std::string modelPointer = PointerMember(pointer, "model");
    RequireArray(*model, modelPointer);
    for (std::size_t i = 0; i < model->size(); ++i)
      r.Details().interfaces.push_back(ReadString((*model)[i], PointerIndex(modelPointer, i)));
    rep.hasModel = true;
  }
  if (const Json* matrix = FindMember(value, "matrix")) {
    const std::string matrixPointer = PointerMember(pointer, "matrix");
    RequireBag(r, matrixPointer, "a matrix");
    RequireArraySize(*matrix, matrixPointer, 16, "numbers (a row-major 4x4 matrix)");
    double values[16];
    for (std::size_t i = 0; i < 16; ++i) {
      const std::string entry = PointerIndex(matrixPointer, i);
      values[i] = ReadNumber((*matrix)[i], entry);
      RequireSceneMagnitude(values[i], entry);
      // Row vectors: the last column maps w, which an affine placement keeps at 1.
      const double affine = i == 15 ? 1 : 0;
      // Elements 3, 7 and 11 must be exactly 0 and element 15 exactly 1. A translation of 5
      // written at element 3, as for column vectors, is refused there.
      if (i % 4 == 3 && values[i] != affine)
        Fail(entry, "found " + NumberText(values[i]) + ", expected " + NumberText(affine) +
                        ": a placement is affine, its last column 0, 0, 0, 1 (the "
                        "translation goes in elements 12 to 14)");
    }
    // Reached only when all sixteen entries have passed.
    r.scenario.SetMatrix(rep, values);
  }
  if (const Json* material = FindMember(value, "material"))
    ReadMaterial(*material, PointerMember(pointer, "material"), r);
  if (const Json* styles = FindMember(value, "styles"))
    ReadStyles(*styles, PointerMember(pointer, "styles"), r);
  if (const Json* sphere = FindMember(value, "sphere"))
    ReadSphere(*sphere, PointerMember(pointer, "sphere"), r);
}

// Reads definitions with an explicit stack instead of recursion, so nesting depth does not use up
// the call stack. Names are set aside in refs_ and linked at the end, which lets a name be used
// before its definition.
class SceneReader {
 public:
  SceneReader(Scenario& scenario, NameTable& names) : s_(scenario), names_(names) {}

  void Read(const Json& root, const JsonDocument& document) {
    // A scenario that names a model may leave the hand-written scene out.
    static const Json kNoScene = Json::array();
    // The empty list stands in only when "model" is given and "scene" is not. With neither,
    // RequireMember reports the missing "scene".
    const Json& scene = FindMember(root, "model") != nullptr && FindMember(root, "scene") == nullptr
                            ? kNoScene
                            : RequireMember(root, "", "scene");
    RequireArray(scene, "/scene");
    // Each element is read whole (what it holds included) before the next is parsed.
    document.ForEach(scene, "/scene", [&](std::size_t k, const Json& element) {
      // Reserves slot k before the element is read, as Link writes to it by index. For a name it
      // stays -1 until Resolve.
      s_.scene.push_back(-1);
      pending_.push_back(Entry{&element, PointerIndex("/scene", k), kInScene, k});
      Drain();
    });
    // These reps join no list by being defined here; they enter the scene only where a name refers
    // to them.
    if (const Json* reps = FindMember(root, "reps")) {
      RequireArray(*reps, "/reps");
      document.ForEach(*reps, "/reps", [&](std::size_t k, const Json& element) {
        pending_.push_back(Entry{&element, PointerIndex("/reps", k), kInReps, k});
        Drain();
      });
    }
    // Resolving must wait for both lists, since a scene entry may name a rep from "reps". The
    // cycle check comes last because it needs the resolved links.
    Resolve();
    CheckNoCycle(s_);
  }

 private:
  // Reads the pending entries in text order (each definition before what it holds).
  void Drain() {
    while (!pending_.empty()) {
      // Moved out before the pop, because Define pushes onto the same stack and could invalidate a
      // reference to its top.
      Entry e = std::move(pending_.back());
      pending_.pop_back();
      if (e.value->is_string() && e.parent != kInReps) {
        refs_.push_back(NameRef{e.parent, e.slot, e.value->get<std::string>()});
        continue;
      }
      if (!e.value->is_object())
        Fail(e.pointer, std::string(e.parent == kInReps
                                        ? "expected a rep definition (an object), found "
                                        : "expected a rep (an object) or the name of one, found ") +
                            TypeName(*e.value));
      Define(e);
    }
  }

  void Define(const Entry& e) {
    // Reps are numbered as they are read, so a bag's index is lower than those of the definitions
    // nested in it.
    const int index = static_cast<int>(s_.reps.size());
    s_.reps.emplace_back();
    Reading r{s_, s_.reps.back(), {}};
    RepDetails& details = r.Details();
    details.parent = e.parent;
    details.slot = static_cast<std::uint32_t>(e.slot);
    ReadRepFields(*e.value, e.pointer, r);
    // On a duplicate, emplace keeps the first entry, which lets the message point to the earlier
    // definition.
    auto [it, added] = names_.emplace(r.name, index);
    if (!added)
      Fail(PointerMember(e.pointer, "name"), "the name " + Quoted(r.name) +
                                                 " is defined twice (first at " +
                                                 RepPointer(s_, it->second) + ")");
    Link(e.parent, e.slot, index);
    const Json* children = FindMember(*e.value, "children");
    if (children == nullptr) return;
    const std::string childrenPointer = PointerMember(e.pointer, "children");
    RequireBag(r, childrenPointer, "children");
    RequireArray(*children, childrenPointer);
    // Creates the child slots before any child is queued, because Link later writes into them by
    // position.
    s_.SetChildCount(r.rep, children->size());
    // Pushed last to first so that the stack gives them back in file order: three children go in
    // as 2, 1, 0 and come out as 0, 1, 2. An empty array pushes nothing.
    for (std::size_t k = children->size(); k-- > 0;)
      pending_.push_back(Entry{&(*children)[k], PointerIndex(childrenPointer, k), index, k});
  }

  // Does nothing for kInReps, as such a rep has no list to go into.
  void Link(int parent, std::size_t slot, int index) {
    if (parent == kInScene)
      s_.scene[slot] = index;
    else if (parent >= 0)
      s_.ChildSlot(parent, slot) = index;
  }

  void Resolve() {
    for (const NameRef& ref : refs_) {
      auto it = names_.find(ref.name);
      if (it == names_.end()) {
        const std::string pointer = ref.parent == kInScene
                                        ? PointerIndex("/scene", ref.slot)
                                        : ChildPointer(s_, ref.parent, ref.slot);
        Fail(pointer, "unknown rep name " + Quoted(ref.name) +
                          " (define it in \"scene\", in \"reps\" or in a bag's \"children\")");
      }
      // Several references may name the same rep; each slot then gets the same index, so the
      // definition is shared, not copied.
      Link(ref.parent, ref.slot, it->second);
    }
    refs_.clear();
  }

  Scenario& s_;
  NameTable& names_;
  std::vector<Entry> pending_;
  std::vector<NameRef> refs_;
};

}  // namespace

// If this throws, scenario and names may be partly filled. On success, names is the table by which
// ReadTourAndActions looks up reps.
void ReadScene(const Json& root, const JsonDocument& document, Scenario& scenario,
               NameTable& names) {
  SceneReader(scenario, names).Read(root, document);
}

}  // namespace ryxtour

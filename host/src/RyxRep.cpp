// Reps, bag reps, PLM bag reps, weak references, model objects and rep paths.
#include "RyxRep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <unordered_set>
#include <utility>

#include "RyxHostInternal.h"
#include "RyxObject.h"
#include "RyxSlotPool.h"
#include "RyxViewpoint.h"

// ---------------------------------------------------------------- interfaces, models

RyxInterface::RyxInterface(const char* name) : name_(name) {
  ++RyxHostGlobals().live.interfaces;
}
RyxInterface::~RyxInterface() {
  --RyxHostGlobals().live.interfaces;
}
void RyxInterface::Release() {
  delete this;
}

RyxModelObject::RyxModelObject(std::vector<std::string> interfaces)
    : interfaces_(std::make_shared<const std::vector<std::string>>(std::move(interfaces))) {}
RyxModelObject::RyxModelObject(RyxInterfaceNames interfaces) : interfaces_(std::move(interfaces)) {
  if (interfaces_ == nullptr) interfaces_ = std::make_shared<const std::vector<std::string>>();
}

static_assert(alignof(RyxModelObject) <= RyxPoolAlignment(RyxPoolFamily::Models) &&
                  alignof(RyxModelIdentificator) <= RyxPoolAlignment(RyxPoolFamily::Models) &&
                  alignof(RyxRepSide) <= RyxPoolAlignment(RyxPoolFamily::Sides) &&
                  alignof(Ryx4x4Matrix) <= RyxPoolAlignment(RyxPoolFamily::Matrices) &&
                  alignof(Ryx3DPLMBagRep) <= RyxPoolAlignment(RyxPoolFamily::Reps) &&
                  alignof(RyxRepWeakRef) <= RyxPoolAlignment(RyxPoolFamily::Reps),
              "the pools' slots are aligned for the objects they hold");

void* RyxModelObject::operator new(std::size_t size) {
  return RyxPoolAlloc(RyxPoolFamily::Models, size);
}
void RyxModelObject::operator delete(void* p, std::size_t size) noexcept {
  RyxPoolFree(RyxPoolFamily::Models, p, size);
}
void* RyxModelIdentificator::operator new(std::size_t size) {
  return RyxPoolAlloc(RyxPoolFamily::Models, size);
}
void RyxModelIdentificator::operator delete(void* p, std::size_t size) noexcept {
  RyxPoolFree(RyxPoolFamily::Models, p, size);
}

RyxInterface* RyxModelObject::QueryInterface(const char* name) {
  ++queries_;
  if (name == nullptr) return nullptr;
  for (const std::string& offered : *interfaces_)
    if (offered == name) return new RyxInterface(name);
  return nullptr;
}

RyxModelIdentificator::RyxModelIdentificator(RyxModelObject* model) : model_(model) {}
RyxModelIdentificator::~RyxModelIdentificator() {
  delete model_;
}

// ---------------------------------------------------------------- weak references

namespace {
void* PooledNew(std::size_t bytes) {
  return RyxPoolAlloc(RyxPoolFamily::Reps, bytes);
}
void PooledDelete(void* p, std::size_t bytes) noexcept {
  RyxPoolFree(RyxPoolFamily::Reps, p, bytes);
}
}  // namespace

namespace {
// The weak references' pool, found once: a tour takes and gives back one per bag it
// changes, and the class has one size.
RyxSlotPool* WeakRefPool() {
  static RyxSlotPool* const pool = RyxPoolOf(RyxPoolFamily::Reps, sizeof(RyxRepWeakRef));
  return pool;
}
}  // namespace

void* RyxRepWeakRef::operator new(std::size_t size) {
  RyxSlotPool* const pool = WeakRefPool();
  if (pool != nullptr && size == sizeof(RyxRepWeakRef)) return pool->Take();
  return PooledNew(size);
}

void RyxRepWeakRef::operator delete(void* p, std::size_t size) noexcept {
  RyxSlotPool* const pool = WeakRefPool();
  if (p != nullptr && pool != nullptr && size == sizeof(RyxRepWeakRef)) return pool->Give(p);
  PooledDelete(p, size);
}

void* RyxRep::operator new(std::size_t size) {
  return PooledNew(size);
}

void RyxRep::operator delete(void* p, std::size_t size) noexcept {
  PooledDelete(p, size);
}

RyxRepWeakRef::RyxRepWeakRef(Ryx3DRep* rep) : rep_(rep) {
  ++RyxHostGlobals().live.weakRefs;
}
RyxRepWeakRef::~RyxRepWeakRef() {
  --RyxHostGlobals().live.weakRefs;
}

void RyxRepWeakRef::Release() {
  if (--references_ > 0) return;
  // The rep (when alive) makes a new object at its next GetWeakRef.
  if (rep_ != nullptr) static_cast<RyxRep*>(rep_)->weakRef_ = nullptr;
  delete this;
}

// ---------------------------------------------------------------- meta-classes

namespace {
// Kind given to the host's rep classes at registration.
constexpr int kRepClassKind = 1;

const RyxMetaClass* RepClass(const char* name, const RyxMetaClass* base, const char* baseName) {
  return fct_RetrieveMetaObject(name, kRepClassKind, base, baseName, "RyxHost", 1);
}
}  // namespace

const RyxMetaClass* RyxRep::MetaObject() {
  static const RyxMetaClass* const meta = RepClass("RyxRep", nullptr, nullptr);
  return meta;
}
const RyxMetaClass* Ryx3DRep::MetaObject() {
  static const RyxMetaClass* const meta = RepClass("Ryx3DRep", RyxRep::MetaObject(), "RyxRep");
  return meta;
}
const RyxMetaClass* Ryx3DBagRep::MetaObject() {
  static const RyxMetaClass* const meta =
      RepClass("Ryx3DBagRep", Ryx3DRep::MetaObject(), "Ryx3DRep");
  return meta;
}
const RyxMetaClass* Ryx3DPLMBagRep::MetaObject() {
  static const RyxMetaClass* const meta =
      RepClass("Ryx3DPLMBagRep", Ryx3DBagRep::MetaObject(), "Ryx3DBagRep");
  return meta;
}

const RyxMetaClass* RyxRep::GetMetaObject() const {
  return MetaObject();
}
const RyxMetaClass* Ryx3DRep::GetMetaObject() const {
  return MetaObject();
}
const RyxMetaClass* Ryx3DBagRep::GetMetaObject() const {
  return MetaObject();
}
const RyxMetaClass* Ryx3DPLMBagRep::GetMetaObject() const {
  return MetaObject();
}

namespace {
// The registered meta-class of a class name, or null when no class has that name.
// Callers ask by the same few names over and over (a scene walk asks twice per bag), so
// the answer is kept per name pointer in a small cache of each thread; a hit is checked
// against the meta-class's own name, so a buffer reused for another name is looked up
// again. Meta-classes live as long as the process, so a cached one cannot dangle. A
// name no class has is not cached: that class may be registered later.
const RyxMetaClass* RegisteredClass(const char* className) {
  struct Entry {
    const char* name;
    const RyxMetaClass* meta;
  };
  constexpr int kEntries = 8;
  // The library is loaded with the program, not opened later: its thread-local cache
  // takes the static model, read without a call (a scene walk asks twice per bag).
  __attribute__((tls_model("initial-exec"))) thread_local Entry cache[kEntries] = {};
  __attribute__((tls_model("initial-exec"))) thread_local int next = 0;
  for (const Entry& e : cache)
    if (e.name == className && std::strcmp(e.meta->GetName(), className) == 0) return e.meta;
  const auto& classes = RyxHostGlobals().metaClasses;
  const auto it = classes.find(className);
  if (it == classes.end() || it->second.meta == nullptr) return nullptr;
  cache[next] = Entry{className, it->second.meta};
  next = (next + 1) % kEntries;
  return it->second.meta;
}
}  // namespace

int RyxRep::IsAKindOf(const char* className) const {
  if (className == nullptr) return 0;
  // The rep's own meta-class first: a class is registered on its first use, and every
  // name of the rep's chain is then in the registry.
  const RyxMetaClass* meta = GetMetaObject();
  const RyxMetaClass* wanted = meta != nullptr ? RegisteredClass(className) : nullptr;
  return wanted != nullptr ? meta->IsAKindOf(wanted) : 0;
}

// ---------------------------------------------------------------- RyxRep

// Every rep is a Ryx3DRep (RyxRep's constructor is for it alone): the bit that says a
// viewpoint holds the rep is among its bits.
bool RyxRep::HeldByViewpoints() const {
  return static_cast<const Ryx3DRep*>(this)->heldByViewpoints_ != 0;
}

RyxRep::RyxRep() : side_(RyxRepSide::Make(nullptr)) {
  ++RyxHostGlobals().live.reps;
}

RyxRep::~RyxRep() {
  RyxRepSide::Free(side_);
  --RyxHostGlobals().live.reps;
}

void RyxRep::DestroyRep() {
  RyxHostState& s = RyxHostGlobals();
  if (!side_->parents.Empty() || HeldByViewpoints()) ++s.repsDestroyedWhileAttached;
  DetachFromScene();

  if (weakRef_ != nullptr) {
    weakRef_->rep_ = nullptr;  // lives on, reading null, until its last Release
    weakRef_ = nullptr;
  }
  if (material_ != nullptr) {
    RyxGraphicMaterial* material = material_;
    material_ = nullptr;
    material->DropRepReference();
  }
  if (auto* bag = dynamic_cast<Ryx3DBagRep*>(this)) bag->RemoveChildren();  // they survive
  delete side_->modelId;
  side_->modelId = nullptr;
  delete this;
}

void RyxRep::DetachFromScene() {
  InvalidateParentSpheres();
  // Each holder drops the rep from its list when it next reads it: no list is searched
  // here.
  const auto* self = static_cast<const Ryx3DRep*>(this);
  side_->parents.ForEach([self](Ryx3DBagRep* parent, int) { parent->NoteDeparted(self); });
  side_->parents.Clear();
  auto* rep = static_cast<Ryx3DRep*>(this);
  if (rep->heldByViewpoints_ == 0) return;
  auto& table = RyxHostGlobals().viewpointsOfReps;
  const auto it = table.find(this);
  it->second.ForEach([rep](RyxViewpoint* vp, int) { vp->ForgetRep(rep); });
  table.erase(it);
  rep->heldByViewpoints_ = 0;
}

void RyxRep::AddViewpoint(RyxViewpoint* viewpoint) {
  RyxHostGlobals().viewpointsOfReps[this].Add(viewpoint);
  static_cast<Ryx3DRep*>(this)->heldByViewpoints_ = 1;
}

void RyxRep::RemoveViewpoint(RyxViewpoint* viewpoint) {
  auto* rep = static_cast<Ryx3DRep*>(this);
  if (rep->heldByViewpoints_ == 0) return;
  auto& table = RyxHostGlobals().viewpointsOfReps;
  const auto it = table.find(this);
  it->second.RemoveAll(viewpoint);
  if (!it->second.Empty()) return;
  table.erase(it);
  rep->heldByViewpoints_ = 0;
}

void RyxRep::InvalidateParentSpheres() {
  std::vector<Ryx3DBagRep*> work;
  auto pushParents = [&work](const RyxRepSide& links) {
    links.parents.ForEach([&work](Ryx3DBagRep* parent, int) { work.push_back(parent); });
  };
  pushParents(*side_);
  while (!work.empty()) {
    Ryx3DBagRep* bag = work.back();
    work.pop_back();
    // A set sphere does not depend on the subtree. An out-of-date bag has only
    // out-of-date bags above it: a computation brings a whole subtree up to date.
    if (bag->sphereGiven_ || !bag->computedValid_) {
      bag->computedValid_ = false;
      continue;
    }
    bag->computedValid_ = false;
    pushParents(*bag->side_);
  }
}

void RyxDropDeparted(list<Ryx3DRep>& reps, std::vector<const Ryx3DRep*>& departed) {
  if (departed.empty()) return;
  constexpr std::size_t kSearchedInPlace = 8;
  if (departed.size() <= kSearchedInPlace) {
    reps.RemoveIf([&departed](const Ryx3DRep* rep) {
      return std::find(departed.begin(), departed.end(), rep) != departed.end();
    });
  } else {
    const std::unordered_set<const Ryx3DRep*> gone(departed.begin(), departed.end());
    reps.RemoveIf([&gone](const Ryx3DRep* rep) { return gone.count(rep) != 0; });
  }
  std::vector<const Ryx3DRep*>().swap(departed);
}

void RyxRep::SetName(const char* name) {
  side_ = RyxRepSide::Renamed(side_, name);
}
const char* RyxRep::GetName() const {
  return side_->Name();
}

namespace {
// The bytes of a side block with a name of `length` characters.
std::size_t SideBytes(std::size_t length) {
  return sizeof(RyxRepSide) + length + 1;
}
}  // namespace

RyxRepSide* RyxRepSide::Make(const char* name) {
  const std::size_t length = name != nullptr ? std::strlen(name) : 0;
  auto* side = new (RyxPoolAlloc(RyxPoolFamily::Sides, SideBytes(length))) RyxRepSide;
  char* chars = reinterpret_cast<char*>(side + 1);
  if (length != 0) std::memcpy(chars, name, length);
  chars[length] = '\0';
  return side;
}

RyxRepSide* RyxRepSide::Renamed(RyxRepSide* side, const char* name) {
  const std::size_t length = name != nullptr ? std::strlen(name) : 0;
  if (length == std::strlen(side->Name())) {
    std::memmove(reinterpret_cast<char*>(side + 1), name != nullptr ? name : "", length);
    return side;
  }
  RyxRepSide* renamed = Make(name);  // before `side` is freed: `name` may be its own
  renamed->parents.TakeFrom(side->parents);
  renamed->modelId = side->modelId;
  side->modelId = nullptr;
  Free(side);
  return renamed;
}

void RyxRepSide::Free(RyxRepSide* side) noexcept {
  const std::size_t bytes = SideBytes(std::strlen(side->Name()));
  side->~RyxRepSide();
  RyxPoolFree(RyxPoolFamily::Sides, side, bytes);
}

RyxModelIdentificator* RyxRep::GetModelIdentificator() const {
  return side_->modelId;
}

void RyxRep::SetModelIdentificator(RyxModelIdentificator* id) {
  if (id == side_->modelId) return;
  delete side_->modelId;
  side_->modelId = id;
}

RyxRepWeakRef* RyxRep::GetWeakRef() {
  if (weakRef_ == nullptr) weakRef_ = new RyxRepWeakRef(static_cast<Ryx3DRep*>(this));
  ++weakRef_->references_;
  return weakRef_;
}

void RyxRep::SetGraphicAttributeC(int red, int green, int blue, int alpha) {
  attributes_.red = red;
  attributes_.green = green;
  attributes_.blue = blue;
  attributes_.alpha = alpha;
}

void RyxRep::SetInheritanceMode(unsigned int mode) {
  constexpr unsigned int kModeBits = 0x7FFFFFu;
  inheritance_ = (inheritance_ & ~kModeBits) | (mode & kModeBits);
}

void RyxRep::SetMaterial(RyxGraphicMaterial* material) {
  // Taken before the old one is given back, so setting the same material is safe.
  if (material != nullptr) material->AddReference();
  RyxGraphicMaterial* old = material_;
  material_ = material;
  if (old != nullptr) old->DropRepReference();
}

// ---------------------------------------------------------------- Ryx3DRep

namespace {
// A rep of the class Ryx3DRep as CreateRep makes it: with room for the mesh it draws,
// which bags, deriving from Ryx3DRep too, do not have.
class RyxMeshRep final : public Ryx3DRep {
 public:
  RyxMeshRep() { meshInRep_ = 1; }
  std::shared_ptr<const RyxMesh> mesh_;  ///< may be null
};

// What GetMesh returns for a rep without a mesh; never destroyed, so that it stays
// valid while static objects are destroyed at exit.
const std::shared_ptr<const RyxMesh>& NoMesh() {
  static const auto* const none = new std::shared_ptr<const RyxMesh>();
  return *none;
}
}  // namespace

Ryx3DRep::Ryx3DRep()
    : meshInRep_(0), meshInTable_(0), childrenDeparted_(0), styleForm_(0), heldByViewpoints_(0) {}
Ryx3DRep::~Ryx3DRep() {
  if (meshInTable_ != 0) RyxHostGlobals().meshesOfBags.erase(this);
  if (heldByViewpoints_ != 0) RyxHostGlobals().viewpointsOfReps.erase(this);
}

Ryx3DRep* Ryx3DRep::CreateRep() {
  return new RyxMeshRep;
}

const std::shared_ptr<const RyxMesh>& Ryx3DRep::GetMesh() const {
  if (meshInRep_ != 0) return static_cast<const RyxMeshRep*>(this)->mesh_;
  if (meshInTable_ == 0) return NoMesh();
  return RyxHostGlobals().meshesOfBags.find(this)->second;
}

const Ryx3DBoundingSphere& Ryx3DRep::GetBoundingElement() const {
  return sphere_;
}

void Ryx3DRep::SetBoundingElement(const Ryx3DBoundingSphere& sphere) {
  sphere_ = sphere;
  sphereGiven_ = true;
  InvalidateParentSpheres();
}

void Ryx3DRep::SetMesh(std::shared_ptr<const RyxMesh> mesh) {
  const RyxMesh* const given = mesh.get();
  if (meshInRep_ != 0) {
    static_cast<RyxMeshRep*>(this)->mesh_ = std::move(mesh);
  } else if (mesh != nullptr) {
    RyxHostGlobals().meshesOfBags[this] = std::move(mesh);
    meshInTable_ = 1;
  } else if (meshInTable_ != 0) {
    RyxHostGlobals().meshesOfBags.erase(this);
    meshInTable_ = 0;
  }
  if (given != nullptr) SetBoundingElement(given->Bounds());
}

// ---------------------------------------------------------------- Ryx3DBagRep

Ryx3DBagRep::Ryx3DBagRep() = default;
Ryx3DBagRep::~Ryx3DBagRep() {
  if (childrenDeparted_ != 0) RyxHostGlobals().departedChildren.erase(this);
  FreeMatrix();
}

Ryx3DBagRep* Ryx3DBagRep::CreateRep() {
  if (RyxTakeAllocationFailure(RyxAllocKind::CreateRep)) return nullptr;
  return new Ryx3DBagRep;
}

namespace {
// The three values of a translation's block (elements 12, 13 and 14 of the matrix).
struct Translation {
  double t[3];
};
constexpr std::size_t kTranslationBytes = sizeof(Translation);
constexpr std::size_t kFullBytes = sizeof(Ryx4x4Matrix);

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// True when every element of `m` but the translation's has the identity's bits (+0
// and 1: a -0 or a 1 written another way must come back as it was given).
bool IsTranslation(const Ryx4x4Matrix& m) {
  for (int i = 0; i < 12; ++i)
    if (!SameBits(m.Data()[i], i % 5 == 0 ? 1.0 : 0.0)) return false;
  return SameBits(m.Data()[15], 1.0);
}

bool IsIdentityTranslation(const Ryx4x4Matrix& m) {
  return SameBits(m(3, 0), 0.0) && SameBits(m(3, 1), 0.0) && SameBits(m(3, 2), 0.0);
}
}  // namespace

const Ryx4x4Matrix* Ryx3DBagRep::FullMatrix() const {
  if (matrix_ == 0 || matrix_ == kIdentityMatrix || (matrix_ & kTranslationMatrix) != 0)
    return nullptr;
  return reinterpret_cast<const Ryx4x4Matrix*>(matrix_);
}

void Ryx3DBagRep::FreeMatrix() const {
  if (const Ryx4x4Matrix* full = FullMatrix())  // trivially destroyed
    RyxPoolFree(RyxPoolFamily::Matrices, const_cast<Ryx4x4Matrix*>(full), kFullBytes);
  else if ((matrix_ & kTranslationMatrix) != 0)
    RyxPoolFree(RyxPoolFamily::Matrices, reinterpret_cast<void*>(matrix_ & ~kTranslationMatrix),
                kTranslationBytes);
  matrix_ = 0;
}

bool Ryx3DBagRep::ReadMatrix(Ryx4x4Matrix& out) const {
  if (matrix_ == 0) return false;
  if (const Ryx4x4Matrix* full = FullMatrix()) {
    out = *full;
    return true;
  }
  out = Ryx4x4Matrix();
  if ((matrix_ & kTranslationMatrix) != 0) {
    const auto* block = reinterpret_cast<const Translation*>(matrix_ & ~kTranslationMatrix);
    for (int k = 0; k < 3; ++k)
      out(3, k) = block->t[k];
  }
  return true;
}

const Ryx4x4Matrix* Ryx3DBagRep::GetMatrix() const {
  if (matrix_ == 0) return nullptr;
  if (const Ryx4x4Matrix* full = FullMatrix()) return full;
  // Asked for the first time: the whole form from now on, since the caller may keep the
  // pointer. Made before the smaller form is freed, which it is made from.
  Ryx4x4Matrix m;
  ReadMatrix(m);
  void* memory = RyxPoolAlloc(RyxPoolFamily::Matrices, kFullBytes);
  FreeMatrix();
  const auto* full = new (memory) Ryx4x4Matrix(m);
  matrix_ = reinterpret_cast<std::uintptr_t>(full);
  return full;
}

void Ryx3DBagRep::SetMatrix(const Ryx4x4Matrix& m) {
  if (const Ryx4x4Matrix* full = FullMatrix()) {
    *const_cast<Ryx4x4Matrix*>(full) = m;  // handed out: the pointer keeps reading it
  } else if (!IsTranslation(m)) {
    void* memory = RyxPoolAlloc(RyxPoolFamily::Matrices, kFullBytes);
    FreeMatrix();
    matrix_ = reinterpret_cast<std::uintptr_t>(new (memory) Ryx4x4Matrix(m));
  } else if (IsIdentityTranslation(m)) {
    FreeMatrix();
    matrix_ = kIdentityMatrix;
  } else {
    Translation* block = (matrix_ & kTranslationMatrix) != 0
                             ? reinterpret_cast<Translation*>(matrix_ & ~kTranslationMatrix)
                             : nullptr;
    if (block == nullptr) {
      void* memory = RyxPoolAlloc(RyxPoolFamily::Matrices, kTranslationBytes);
      FreeMatrix();
      block = new (memory) Translation;
      matrix_ = reinterpret_cast<std::uintptr_t>(block) | kTranslationMatrix;
    }
    for (int k = 0; k < 3; ++k)
      block->t[k] = m(3, k);
  }
  SubtreeChanged();
}

void Ryx3DBagRep::NoteDeparted(const Ryx3DRep* child) const {
  RyxHostGlobals().departedChildren[this].push_back(child);
  childrenDeparted_ = 1;
}

void Ryx3DBagRep::DropDeparted() const {
  auto& table = RyxHostGlobals().departedChildren;
  const auto it = table.find(this);
  RyxDropDeparted(children_, it->second);
  table.erase(it);
  childrenDeparted_ = 0;
}

const list<Ryx3DRep>* Ryx3DBagRep::GetChildren() const {
  SettleChildren();
  return &children_;
}

void Ryx3DBagRep::AddChild(Ryx3DRep* child) {
  if (child == nullptr) return;
  // Settled first: a departed child's address may be this new child's.
  SettleChildren();
  children_.Append(child);
  static_cast<RyxRep*>(child)->side_->parents.Add(this);
  SubtreeChanged();
}

int Ryx3DBagRep::RemoveChild(Ryx3DRep* child) {
  SettleChildren();
  for (int i = 0; i < children_.Size(); ++i) {
    if (children_[i] != child) continue;
    children_.RemovePosition(i);
    static_cast<RyxRep*>(child)->side_->parents.RemoveOne(this);
    SubtreeChanged();
    return 1;
  }
  return 0;
}

void Ryx3DBagRep::RemoveChildren() {
  SettleChildren();
  for (int i = 0; i < children_.Size(); ++i)
    static_cast<RyxRep*>(children_[i])->side_->parents.RemoveAll(this);
  children_.RemoveAll();
  SubtreeChanged();
}

void Ryx3DBagRep::SubtreeChanged() {
  // Out of date already: so is everything above (see InvalidateParentSpheres).
  if (!sphereGiven_ && !computedValid_) return;
  computedValid_ = false;
  if (!sphereGiven_) InvalidateParentSpheres();
}

namespace {
// Grows `into` to enclose `s`; both usable, computed in double precision.
void Enclose(bool& any, double c[3], double& r, const Ryx3DBoundingSphere& s) {
  const double sc[3] = {s.GetCenter().x, s.GetCenter().y, s.GetCenter().z};
  const double sr = std::max(0.0, static_cast<double>(s.GetRadius()));
  if (!std::isfinite(sc[0]) || !std::isfinite(sc[1]) || !std::isfinite(sc[2]) || !std::isfinite(sr))
    return;
  if (!any) {
    any = true;
    std::copy(sc, sc + 3, c);
    r = sr;
    return;
  }
  const double d[3] = {sc[0] - c[0], sc[1] - c[1], sc[2] - c[2]};
  const double dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (dist + sr <= r) return;  // already inside
  if (dist + r <= sr) {        // swallows the sphere so far
    std::copy(sc, sc + 3, c);
    r = sr;
    return;
  }
  const double nr = (dist + r + sr) / 2.0;
  const double t = (nr - r) / dist;  // dist > 0 here
  for (int k = 0; k < 3; ++k)
    c[k] += d[k] * t;
  r = nr;
}
}  // namespace

void Ryx3DBagRep::ComputeSphere() const {
  double c[3] = {0, 0, 0};
  double r = 0;
  bool any = false;
  for (int i = 0; i < children_.Size(); ++i) {
    const Ryx3DRep* child = children_[i];
    const auto* bag = dynamic_cast<const Ryx3DBagRep*>(child);
    const Ryx3DBoundingSphere* s = nullptr;
    if (bag == nullptr || bag->sphereGiven_) {
      s = &child->GetBoundingElement();
    } else if (bag->computedValid_) {
      s = &bag->sphere_;
    }  // else: a bag of a cycle, still being computed; left out
    if (s != nullptr && (s->GetFlags() & 5) != 0) Enclose(any, c, r, *s);
  }
  sphere_ = Ryx3DBoundingSphere();
  if (any) {
    sphere_ = Ryx3DBoundingSphere(
        RyxMathPointf(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])),
        static_cast<float>(r), 5);
    Ryx4x4Matrix placement;
    if (ReadMatrix(placement)) sphere_ *= placement;
  }
  computedValid_ = true;
}

const Ryx3DBoundingSphere& Ryx3DBagRep::GetBoundingElement() const {
  if (sphereGiven_ || computedValid_) return sphere_;
  // Depth-first over the out-of-date bags below, with an explicit stack: each bag is
  // computed after its children.
  struct Frame {
    const Ryx3DBagRep* bag;
    int next;
  };
  std::vector<Frame> stack{{this, 0}};
  computing_ = true;
  SettleChildren();
  while (!stack.empty()) {
    Frame& top = stack.back();
    const list<Ryx3DRep>& children = top.bag->children_;
    if (top.next < children.Size()) {
      const auto* bag = dynamic_cast<const Ryx3DBagRep*>(children[top.next++]);
      if (bag != nullptr && !bag->sphereGiven_ && !bag->computedValid_ && !bag->computing_) {
        bag->computing_ = true;
        bag->SettleChildren();
        stack.push_back({bag, 0});  // `top` is not used after this
      }
      continue;
    }
    top.bag->ComputeSphere();
    top.bag->computing_ = false;
    stack.pop_back();
  }
  return sphere_;
}

// ---------------------------------------------------------------- Ryx3DPLMBagRep

Ryx3DPLMBagRep* Ryx3DPLMBagRep::CreateRep() {
  if (RyxTakeAllocationFailure(RyxAllocKind::CreateRep)) return nullptr;
  return new Ryx3DPLMBagRep;
}

namespace {
// The first entry of the slot-sorted `styles` whose slot is not below `slot`.
template <class Styles>
auto SlotPosition(Styles& styles, int slot) {
  return std::lower_bound(styles.begin(), styles.end(), slot,
                          [](const std::pair<int, int>& entry, int s) { return entry.first < s; });
}
}  // namespace

Ryx3DPLMBagRep::Ryx3DPLMBagRep() : sole_{0, 0} {}

Ryx3DPLMBagRep::~Ryx3DPLMBagRep() {
  delete Block();
}

int Ryx3DPLMBagRep::GetPLMRenderingStyle(int slot) const {
  if (const Styles* styles = Block()) {
    const auto it = SlotPosition(*styles, slot);
    return (it != styles->end() && it->first == slot) ? it->second : 0;
  }
  return styleForm_ == kSoleStyle && sole_.slot == slot ? sole_.value : 0;
}

void Ryx3DPLMBagRep::SetPLMRenderingStyle(int slot, int value) {
  if (Styles* styles = Block()) {
    const auto it = SlotPosition(*styles, slot);
    if (it != styles->end() && it->first == slot)
      it->second = value;
    else
      styles->insert(it, {slot, value});
    return;
  }
  if (styleForm_ != kSoleStyle || sole_.slot == slot) {
    sole_.slot = slot;
    sole_.value = value;
    styleForm_ = kSoleStyle;
    return;
  }
  // A second slot: both values move to a block of their own (the bag is unchanged
  // when that block cannot be made).
  auto block = std::make_unique<Styles>();
  block->reserve(2);
  block->emplace_back(sole_.slot, sole_.value);
  block->insert(SlotPosition(*block, slot), {slot, value});
  block_ = block.release();
  styleForm_ = kStyleBlock;
}

int Ryx3DPLMBagRep::HasPLMRenderingStyle(int slot) const {
  if (const Styles* styles = Block()) {
    const auto it = SlotPosition(*styles, slot);
    return (it != styles->end() && it->first == slot) ? 1 : 0;
  }
  return styleForm_ == kSoleStyle && sole_.slot == slot ? 1 : 0;
}

void Ryx3DPLMBagRep::RemovePLMRenderingStyle(int slot) {
  if (Styles* styles = Block()) {
    const auto it = SlotPosition(*styles, slot);
    if (it != styles->end() && it->first == slot) styles->erase(it);
    return;
  }
  if (styleForm_ == kSoleStyle && sole_.slot == slot) styleForm_ = kNoStyle;
}

std::vector<std::pair<int, int>> Ryx3DPLMBagRep::GetPLMRenderingStyles() const {
  if (const Styles* styles = Block()) return *styles;
  if (styleForm_ == kSoleStyle) return {{sole_.slot, sole_.value}};
  return {};
}

std::vector<std::pair<int, int>> Ryx3DPLMBagRep::GetNonZeroPLMRenderingStyles() const {
  std::vector<std::pair<int, int>> shown;
  for (const auto& entry : GetPLMRenderingStyles())
    if (entry.second != 0) shown.push_back(entry);
  return shown;
}

// ---------------------------------------------------------------- RyxRepPath

RyxRepPath::RyxRepPath() {
  ++RyxHostGlobals().live.paths;
}
RyxRepPath::RyxRepPath(const std::vector<Ryx3DRep*>& reps) : reps_(reps) {
  ++RyxHostGlobals().live.paths;
}
RyxRepPath::~RyxRepPath() {
  --RyxHostGlobals().live.paths;
}

void RyxRepPath::Push(Ryx3DRep* rep) {
  reps_.push_back(rep);
}
int RyxRepPath::Size() const {
  return static_cast<int>(reps_.size());
}
Ryx3DRep* RyxRepPath::operator[](int i) const {
  return (i >= 0 && i < Size()) ? reps_[static_cast<std::size_t>(i)] : nullptr;
}

/// @file
/// Host scene graph: reps, bag reps, PLM bag reps, weak references, model objects and
/// rep paths.
///
/// Ownership: reps are made with their CreateRep and end with DestroyRep, by whoever
/// made them (the scene's builder). A bag does not own its children: destroying a bag
/// detaches its children, which survive. Destroying a rep detaches it from every bag
/// and viewpoint that still holds it, so nothing is left pointing at it; the host
/// counts such destructions (RyxHostDiagnostics.h), since a careful caller takes a rep
/// out first.
///
/// No walk of the scene recurses on the call stack: chains of 100,000 nested bags are
/// fine. No change of the scene costs time in the length of a list it does not search:
/// a rep that leaves its bags and viewpoints by DestroyRep or DetachFromScene is dropped
/// from their lists when they are next read or changed (one pass for all that left), so
/// destroying every rep of a 200,000-rep scene one by one is linear. A list read from
/// GetChildren or GetRepList is valid until the next change of the scene; read it again
/// after one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RyxGraphic.h"
#include "RyxHostExport.h"
#include "RyxList.h"
#include "RyxMesh.h"

class RyxMetaClass;
class Ryx3DRep;
class Ryx3DBagRep;
class Ryx3DViewpoint;
class RyxViewpoint;
struct RyxRepSide;

/// An interface returned by RyxModelObject::QueryInterface; give it back with Release.
class RYX_HOST_API RyxInterface {
 public:
  /// Frees the interface. Call once.
  void Release();
  /// The name the interface was asked for; valid as long as the interface.
  const char* GetName() const { return name_.c_str(); }

 private:
  friend class RyxModelObject;
  explicit RyxInterface(const char* name);
  ~RyxInterface();
  std::string name_;
};

/// The list of interfaces a model object offers, which model objects offering the same
/// interfaces may share (a model's parts by the hundred thousand offer the same one).
using RyxInterfaceNames = std::shared_ptr<const std::vector<std::string>>;

/// The model object behind a rep: it offers a set of named interfaces. Made with new
/// and deleted by its identificator; the host makes model objects and identificators in
/// blocks of its own, as it makes reps.
class RYX_HOST_API RyxModelObject {
 public:
  /// A model object offering the interfaces named in `interfaces`.
  explicit RyxModelObject(std::vector<std::string> interfaces);
  /// A model object offering the interfaces named in `interfaces` (not null), shared
  /// with whoever else holds the list.
  explicit RyxModelObject(RyxInterfaceNames interfaces);
  /// The host's own allocation (see the class comment).
  ///@{
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  ///@}
  /// A new interface object when the model offers `name`, else null. Each returned
  /// interface must be given back with Release.
  RyxInterface* QueryInterface(const char* name);
  /// How many QueryInterface calls this object has answered.
  int GetQueryCount() const { return queries_; }

 private:
  RyxInterfaceNames interfaces_;
  int queries_ = 0;
};

/// A rep's link to its model object. Owns the model object (may be null).
class RYX_HOST_API RyxModelIdentificator {
 public:
  /// Takes ownership of `model` (may be null): deleted with the identificator.
  explicit RyxModelIdentificator(RyxModelObject* model);
  ~RyxModelIdentificator();
  RyxModelIdentificator(const RyxModelIdentificator&) = delete;
  RyxModelIdentificator& operator=(const RyxModelIdentificator&) = delete;
  /// The host's own allocation (see RyxModelObject).
  ///@{
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  ///@}
  /// The model object, borrowed (not to be released); may be null.
  RyxModelObject* GetId() const { return model_; }

 private:
  RyxModelObject* model_;
};

/// A weak reference to a rep. There is one object per rep: every GetWeakRef on the
/// same rep returns the same object and adds one reference to it; Release gives one
/// back, and the object is freed when the last reference is given back. The target
/// reads null once the rep is destroyed.
///
/// A large highlighted tour takes and gives back hundreds of thousands of them, so the
/// host keeps their memory in blocks of its own and reuses it, as it does for reps.
class RYX_HOST_API RyxRepWeakRef final {
 public:
  /// The rep, or null once it is destroyed.
  Ryx3DRep* GetRep() const { return rep_; }
  /// Gives one reference back; the last one frees the object (a later GetWeakRef on a
  /// live rep makes a new one).
  void Release();
  /// Number of references not yet given back.
  int GetReferenceCount() const { return references_; }

 private:
  friend class RyxRep;
  explicit RyxRepWeakRef(Ryx3DRep* rep);
  ~RyxRepWeakRef();
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  Ryx3DRep* rep_;
  int references_ = 0;
};

/// Base of every rep.
///
/// Memory: reps (and weak references) are made in blocks the host keeps for reuse, each
/// class's side by side in the order they are made, so that walking a scene in the
/// order it was built reads memory in order; the blocks stay with the process. What a
/// rep keeps beside it (its holders, model identificator and name) is in blocks of the
/// host's too, apart from the reps, and a rep held by one bag has no list of holders.
/// Builds with AddressSanitizer take each one from the heap instead, so that the
/// sanitizer sees every use of a freed one.
class RYX_HOST_API RyxRep {
 public:
  RyxRep(const RyxRep&) = delete;
  RyxRep& operator=(const RyxRep&) = delete;

  /// The host's own allocation of reps, of every rep class (see the class comment);
  /// DestroyRep frees.
  ///@{
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  ///@}

  /// Meta-class "RyxRep".
  static const RyxMetaClass* MetaObject();
  /// The meta-class of the rep's own class (that of the most derived rep class).
  virtual const RyxMetaClass* GetMetaObject() const;
  /// Non-zero when the rep's class is `className` or derives from it.
  int IsAKindOf(const char* className) const;

  /// Destroys the rep: weak references read null, bags and viewpoints holding it drop
  /// it, its children (bags) are detached, its material reference is given back.
  void DestroyRep();
  /// Takes the rep out of every bag and viewpoint that holds it, every occurrence, as a
  /// host does before it deletes a rep from its document; the rep's own children stay.
  /// Costs time in the number of holders, not in the length of their lists.
  void DetachFromScene();

  /// A name for people and for tools; the host does nothing with it.
  ///@{
  void SetName(const char* name);
  /// The name; empty when none was set.
  const char* GetName() const;
  ///@}

  /// The model identificator (owned by the rep; may be null). Setting one replaces and
  /// deletes the former.
  ///@{
  RyxModelIdentificator* GetModelIdentificator() const;
  void SetModelIdentificator(RyxModelIdentificator* id);
  ///@}

  /// The rep's weak reference, with one more reference taken (see RyxRepWeakRef).
  RyxRepWeakRef* GetWeakRef();

  // Graphic attributes.
  /// Writes the whole attribute set to `out`.
  void GetGraphicAttributeSet(RyxGraphicAttributeSet& out) const { out = attributes_; }
  /// Replaces the whole attribute set.
  void SetGraphicAttributeSet(const RyxGraphicAttributeSet& set) { attributes_ = set; }
  /// Sets the show mode (A) only.
  void SetGraphicAttributeA(int a) { attributes_.a = a; }
  /// Sets the pick-ability level (B) only.
  void SetGraphicAttributeB(int b) { attributes_.b = b; }
  /// Sets the overlay colour (C) only, components stored as given.
  void SetGraphicAttributeC(int red, int green, int blue, int alpha);

  /// The inheritance field: the low 23 bits are the inheritance mode, the high 9 bits
  /// are host flags. GetInheritanceMode returns the whole field.
  unsigned int GetInheritanceMode() const { return inheritance_; }
  /// Sets the low 23 bits to `mode`; the host flags are kept.
  void SetInheritanceMode(unsigned int mode);
  /// Sets the whole field, flags included (for scene builders).
  void SetInheritanceField(unsigned int field) { inheritance_ = field; }

  /// Material (may be null); the rep holds one reference on it.
  ///@{
  RyxGraphicMaterial* GetMaterial() const { return material_; }
  /// Sets the material (null for none): a reference is taken on the new one before
  /// the old one is let go, so setting the same material again is safe.
  void SetMaterial(RyxGraphicMaterial* material);
  ///@}
  /// Material mode: 2 the material is forced on everything below, 1 it is not.
  ///@{
  int GetMaterialMode() const { return materialMode_; }
  void SetMaterialMode(int mode) { materialMode_ = mode; }
  ///@}

  /// Children (bag reps), or null for a rep that has none.
  virtual const list<Ryx3DRep>* GetChildren() const { return nullptr; }

 protected:
  RyxRep();
  virtual ~RyxRep();
  /// Marks the cached spheres of the bags holding this rep, and of the bags above them,
  /// as out of date (iteratively; stops where a sphere is already out of date or set).
  void InvalidateParentSpheres();

 private:
  friend class Ryx3DBagRep;
  friend class RyxViewpoint;
  friend class RyxRepWeakRef;  ///< forgets itself in the rep when freed first
  /// The viewpoints holding the rep, counted per viewpoint (RyxViewpoint keeps them up
  /// to date), in a table of the host's for the few reps that any holds (the top of a
  /// scene; Ryx3DRep::heldByViewpoints_ says which).
  ///@{
  void AddViewpoint(RyxViewpoint* viewpoint);
  /// Every occurrence.
  void RemoveViewpoint(RyxViewpoint* viewpoint);
  bool HeldByViewpoints() const;
  ///@}
  // What a walk of the scene reads and writes, beside the class pointer, in 64 bytes:
  // a rep reached for the first time costs one cache line, and a bag's children come
  // soon after. The rest lies beside the rep.
  RyxRepWeakRef* weakRef_ = nullptr;  ///< the rep's weak reference, when one is out
  RyxGraphicMaterial* material_ = nullptr;
  int materialMode_ = 1;
  unsigned int inheritance_ = 0;
  RyxGraphicAttributeSet attributes_;
  /// Holders, model identificator and name (host bookkeeping); owned.
  RyxRepSide* side_;
};

/// A 3D rep: it has a bounding element.
class RYX_HOST_API Ryx3DRep : public RyxRep {
 public:
  /// A new rep with a default (unusable) bounding sphere; null never.
  static Ryx3DRep* CreateRep();
  /// Meta-class "Ryx3DRep", derived from "RyxRep".
  static const RyxMetaClass* MetaObject();
  /// The meta-class of the rep's own class.
  const RyxMetaClass* GetMetaObject() const override;

  /// The bounding sphere in the coordinates of the rep's parent. A rep has its own; a
  /// bag's is that of its subtree (children's spheres mapped by the bag's matrix)
  /// unless one was set on it.
  virtual const Ryx3DBoundingSphere& GetBoundingElement() const;
  /// Gives the rep `sphere` as its own (a bag's set sphere overrides its subtree's);
  /// the spheres of the bags above it go out of date.
  void SetBoundingElement(const Ryx3DBoundingSphere& sphere);

  /// The triangle mesh the rep draws (shared; may be null: a rep without a mesh is
  /// drawn as its bounding sphere). Setting a mesh also gives the rep the mesh's
  /// bounding sphere (RyxMesh::Bounds) as its own, as SetBoundingElement does; setting
  /// null keeps the sphere. For reps that are not bags: a bag's sphere is its subtree's.
  ///
  /// A rep made by CreateRep keeps its mesh in itself; bags, which draw none, have no
  /// room for one (a bag given a mesh all the same keeps it in a table of the host's).
  void SetMesh(std::shared_ptr<const RyxMesh> mesh);
  /// The mesh set by SetMesh; null when none was set. Valid until the next SetMesh.
  const std::shared_ptr<const RyxMesh>& GetMesh() const;

 protected:
  Ryx3DRep();
  ~Ryx3DRep() override;
  /// The sphere given to the rep or, for a bag without one, its subtree's as last
  /// computed (by a reading, hence mutable); in its parent's coordinates.
  mutable Ryx3DBoundingSphere sphere_;
  /// True once a sphere was set with SetBoundingElement (or SetMesh).
  bool sphereGiven_ = false;
  /// A bag's computed sphere is up to date; a bag is on the stack of a computation.
  /// Kept beside the sphere, where they take no room of their own.
  ///@{
  mutable bool computedValid_ = false;
  mutable bool computing_ = false;
  ///@}
  // The rep classes' own bits, in the byte the flags above leave beside the sphere
  // (set by the constructors).
  /// The rep has room for a mesh in itself (made by CreateRep).
  std::uint8_t meshInRep_ : 1;
  /// A rep without that room was given a mesh: it is in the host's table.
  std::uint8_t meshInTable_ : 1;
  /// A bag's children include reps that left it (see Ryx3DBagRep::NoteDeparted).
  mutable std::uint8_t childrenDeparted_ : 1;
  /// What a PLM bag's style word holds (see Ryx3DPLMBagRep).
  std::uint8_t styleForm_ : 2;
  /// A viewpoint holds the rep (see RyxRep::AddViewpoint).
  std::uint8_t heldByViewpoints_ : 1;

 private:
  friend class RyxRep;
};

/// A bag rep: a rep with a matrix and children.
class RYX_HOST_API Ryx3DBagRep : public Ryx3DRep {
 public:
  /// A new bag, or null when the host cannot make one (RyxFailNextAllocation).
  static Ryx3DBagRep* CreateRep();
  /// Meta-class "Ryx3DBagRep", derived from "Ryx3DRep".
  static const RyxMetaClass* MetaObject();
  /// The meta-class of the rep's own class.
  const RyxMetaClass* GetMetaObject() const override;

  /// The bag's matrix, or null when none was set (identity placement). Once a bag has
  /// handed out its matrix, the pointer stays valid for the life of the bag and reads
  /// what later SetMatrix calls set. The bag keeps its matrix in a smaller form until
  /// it is first asked here (see matrix_): a reader that only needs the values reads
  /// them with ReadMatrix.
  const Ryx4x4Matrix* GetMatrix() const;
  /// Writes the bag's matrix to `out` and returns true when one was set; returns false,
  /// `out` untouched, when none was. The same values as GetMatrix, bit for bit, without
  /// making the matrix's full form.
  bool ReadMatrix(Ryx4x4Matrix& out) const;
  /// Sets the bag's matrix (GetMatrix no longer reads null); the cached spheres of
  /// the bag and of the bags above it go out of date.
  void SetMatrix(const Ryx4x4Matrix& m);
  /// Appends `child` (not null; a child may be added twice and sit under several bags).
  void AddChild(Ryx3DRep* child);
  /// Removes one occurrence of `child`; returns non-zero when found.
  int RemoveChild(Ryx3DRep* child);
  /// Detaches every child; the children survive.
  void RemoveChildren();
  const list<Ryx3DRep>* GetChildren() const override;

  /// The subtree's sphere, computed without recursion and cached until the subtree
  /// changes (see Ryx3DRep::GetBoundingElement).
  const Ryx3DBoundingSphere& GetBoundingElement() const override;

 protected:
  Ryx3DBagRep();
  ~Ryx3DBagRep() override;

 private:
  friend class RyxRep;
  /// The bag's own subtree or matrix changed: its cached sphere, and those above it,
  /// are out of date.
  void SubtreeChanged();
  /// Computes the cached sphere from the children, whose spheres are up to date.
  void ComputeSphere() const;
  /// Records that `child` left the bag (destroyed or detached) while it is still in
  /// the bag's list. Such children are listed in a table of the host's, which a bag
  /// is in only while it has some (childrenDeparted_), so that a bag stays small; they
  /// are dropped, every occurrence in one pass, before the list is next read or
  /// changed. Entries may be dangling: they are compared, never followed.
  void NoteDeparted(const Ryx3DRep* child) const;
  /// Drops the children that left the bag (see NoteDeparted) from the list.
  void SettleChildren() const {
    if (childrenDeparted_ != 0) DropDeparted();
  }
  void DropDeparted() const;
  // The children first: a walk of the scene reads them, and the rest of a bag is cold.
  mutable list<Ryx3DRep> children_;  ///< settled before every reading and change
  /// The matrix's whole form when the bag keeps that form (see matrix_), else null.
  const Ryx4x4Matrix* FullMatrix() const;
  /// Frees the block of the matrix's form, if any; matrix_ is then 0.
  void FreeMatrix() const;
  /// The matrix once one was set, in the smallest of three forms that gives its 16
  /// elements back bit for bit, owned, in the host's pools: kIdentityMatrix, no block,
  /// for the identity; a block of the translation's three values, tagged with
  /// kTranslationMatrix, when every other element is the identity's (+0 and 1); else
  /// the whole matrix. 0 when none was set. A part of a large model is placed by a
  /// translation: 24 bytes instead of 128. The whole form, once GetMatrix has handed it
  /// out, is kept (mutable: made by a reading).
  mutable std::uintptr_t matrix_ = 0;
  static constexpr std::uintptr_t kTranslationMatrix = 1;  ///< low bit of a pointer
  static constexpr std::uintptr_t kIdentityMatrix = 2;     ///< no pointer is 2
};

/// A PLM bag rep: a bag with a rendering style per viewpoint style slot (0 when unset).
class RYX_HOST_API Ryx3DPLMBagRep : public Ryx3DBagRep {
 public:
  /// A new PLM bag, or null when the host cannot make one.
  static Ryx3DPLMBagRep* CreateRep();
  /// Meta-class "Ryx3DPLMBagRep", derived from "Ryx3DBagRep".
  static const RyxMetaClass* MetaObject();
  /// The meta-class of the rep's own class.
  const RyxMetaClass* GetMetaObject() const override;

  /// The bag's value in `slot`; 0 when it has none.
  int GetPLMRenderingStyle(int slot) const;
  /// Sets the bag's value in `slot` (any slot, any value; 0 counts as a value of its
  /// own).
  void SetPLMRenderingStyle(int slot, int value);
  /// Non-zero when the bag has a value of its own in `slot` (a value set, 0 included).
  int HasPLMRenderingStyle(int slot) const;
  /// Removes the bag's value in `slot`, which then reads 0 again; nothing when unset.
  void RemovePLMRenderingStyle(int slot);
  /// The slots that have a value, ascending, with their values.
  std::vector<std::pair<int, int>> GetPLMRenderingStyles() const;
  /// The slots whose value reads other than 0, ascending, with their values: what the
  /// bag shows, since a slot set to 0 and a slot without a value both read 0. A scene
  /// compared before and after a change should compare these.
  std::vector<std::pair<int, int>> GetNonZeroPLMRenderingStyles() const;

 protected:
  Ryx3DPLMBagRep();
  ~Ryx3DPLMBagRep() override;

 private:
  using Styles = std::vector<std::pair<int, int>>;
  /// Values of styleForm_: no value; the one value in sole_; the block.
  static constexpr std::uint8_t kNoStyle = 0, kSoleStyle = 1, kStyleBlock = 2;
  /// The block of values, or null while the bag keeps its value in itself.
  Styles* Block() const { return styleForm_ == kStyleBlock ? block_ : nullptr; }
  // Most PLM bags have a value in one slot only: that value is kept in the bag itself,
  // and a bag with more keeps them all in a block of its own, so that reading and
  // writing a bag's style touches the bag alone. One word for both, which keeps a PLM
  // bag in 128 bytes.
  struct SoleStyle {
    int slot;
    int value;
  };
  union {
    SoleStyle sole_;  ///< styleForm_ kSoleStyle: the one value
    Styles* block_;   ///< styleForm_ kStyleBlock: every value, sorted by slot; owned
  };
};

/// A path through the scene graph, root first. Does not own its reps. Made with new
/// and deleted through the virtual destructor by its owner.
class RYX_HOST_API RyxRepPath {
 public:
  RyxRepPath();
  /// A path of `reps`, root first, copied as given (null elements included).
  explicit RyxRepPath(const std::vector<Ryx3DRep*>& reps);
  virtual ~RyxRepPath();
  RyxRepPath(const RyxRepPath&) = delete;
  RyxRepPath& operator=(const RyxRepPath&) = delete;

  /// Appends `rep` (may be null: a null element).
  void Push(Ryx3DRep* rep);
  /// Number of elements, null ones included.
  int Size() const;
  /// Element `i`, 0 the root; null outside the path.
  Ryx3DRep* operator[](int i) const;

 private:
  std::vector<Ryx3DRep*> reps_;
};

/// @file
/// Host graphic values: attribute sets, materials, 4×4 matrices and bounding spheres.
#pragma once

#include "RyxHostExport.h"
#include "RyxMath.h"

/// A rep's graphic attributes. A: show mode (0 normal, 1 ghosted/see-through);
/// B: pick-ability level 0–255; C: overlay colour red, green, blue and alpha 0–255.
struct RYX_HOST_API RyxGraphicAttributeSet {
  /// Show mode: 0 normal, 1 ghosted (see-through).
  int a = 0;
  /// Pick-ability level, 0–255.
  int b = 0;
  /// Overlay colour components, 0–255 (255 each by default: opaque white).
  ///@{
  int red = 255, green = 255, blue = 255, alpha = 255;
  ///@}
  /// Equal when every field is equal.
  bool operator==(const RyxGraphicAttributeSet& o) const {
    return a == o.a && b == o.b && red == o.red && green == o.green && blue == o.blue &&
           alpha == o.alpha;
  }
  /// Not equal when any field differs.
  bool operator!=(const RyxGraphicAttributeSet& o) const { return !(*this == o); }
};

/// A reference-counted material.
///
/// Lifetime: a material is made with `new` and starts with no reference. Each rep that
/// uses it holds one reference (RyxRep::SetMaterial takes one and drops the old one);
/// other holders take theirs with AddReference and give it back with SubReference
/// followed by Destroy.
/// - SubReference only counts down; it never frees, so the Destroy that follows it
///   always finds the material alive.
/// - Destroy is "I am done with it": the material is freed at once when no reference
///   remains; otherwise it is freed when the last rep lets it go.
/// - A material without references on which Destroy was never called stays alive.
/// So a scene builder calls Destroy right after attaching a material to its reps and
/// never uses it after that call.
class RYX_HOST_API RyxGraphicMaterial {
 public:
  RyxGraphicMaterial();
  RyxGraphicMaterial(const RyxGraphicMaterial&) = delete;
  RyxGraphicMaterial& operator=(const RyxGraphicMaterial&) = delete;
  /// A new material, the same as `new RyxGraphicMaterial`, in blocks the host keeps for
  /// reuse as it keeps reps (see RyxRep): a scene with a material per rep, a million of
  /// them, takes no heap block for each. Never null.
  static RyxGraphicMaterial* Create();

  /// Takes one reference (a holder other than a rep); give it back with SubReference.
  void AddReference();
  /// Gives one reference back (never frees; see the class comment).
  void SubReference();
  /// Number of references held, the reps' included.
  int GetReferenceCount() const { return static_cast<int>(references_); }
  /// See the class comment.
  void Destroy();

  /// Colour of `type` (0 ambient, 1 diffuse, 2 specular), components 0–1.
  void SetColor(int type, double r, double g, double b);
  /// Writes the colour of `type` to r, g, b; 0, 0, 0 for a type outside 0–2.
  /// SetColor ignores such a type.
  void GetColor(int type, double& r, double& g, double& b) const;
  /// Coefficient of `type` (0 ambient, 1 diffuse, 2 specular, 3 transparency).
  void SetCoefficient(int type, double value);
  /// The coefficient of `type`; 0 for a type outside 0–3 (SetCoefficient ignores one).
  double GetCoefficient(int type) const;
  /// Non-zero: the material's own properties override inherited ones.
  void SetMaterialPropertiesActivation(int on) { activation_ = on; }
  /// The activation set by SetMaterialPropertiesActivation (0 by default).
  int GetMaterialPropertiesActivation() const { return activation_; }

 private:
  friend class RyxRep;
  ~RyxGraphicMaterial();
  /// A rep lets the material go: frees it when that was the last reference and
  /// Destroy() had been called.
  void DropRepReference();
  /// Frees the material, the way it was made (new or Create).
  void Free();
  /// The thirteen values: the colours' components 0–8 (ambient, diffuse, specular,
  /// red first), then the coefficients 9–12.
  static constexpr int kValues = 13;
  double Value(int index) const;
  void ReadValues(double out[kValues]) const;
  /// Keeps `values` in the smallest form that gives each back to the bit (see form_).
  void WriteValues(const double values[kValues]);
  /// Frees the block of the values' form, if any.
  void FreeValues();
  // The values in the smallest of three forms that gives each back as it was set,
  // chosen again at every change: kUniform, in the material itself, when the three
  // colours are one colour and every value is a float exactly (a model file's
  // material as a scene builder sets it, and a ghost material: 40 bytes in all, and
  // setting such values takes no memory); kNarrow, thirteen floats in a block of their
  // own, when the values are floats but the colours differ; kWide, thirteen doubles in
  // a block, else.
  union {
    float uniform_[7];  ///< kUniform: the colour's red, green, blue, the 4 coefficients
    float* narrow_;     ///< kNarrow: owned
    double* wide_;      ///< kWide: owned
  };
  int activation_ = 0;
  // In one word.
  unsigned int references_ : 28;
  unsigned int destroyRequested_ : 1;
  unsigned int pooled_ : 1;  ///< made by Create
  unsigned int form_ : 2;    ///< kUniform, kNarrow or kWide
  static constexpr unsigned int kUniform = 0, kNarrow = 1, kWide = 2;
};

/// A 4×4 matrix of doubles, row-major, acting on row vectors: a point p maps to p × M,
/// with the translation in the last row (elements 12, 13, 14). The default is the
/// identity.
class RYX_HOST_API Ryx4x4Matrix {
 public:
  Ryx4x4Matrix();
  /// From 16 values, row-major.
  explicit Ryx4x4Matrix(const double values[16]);
  /// Element at `row`, `col` (0–3 each; not range-checked).
  double& operator()(int row, int col) { return m_[row * 4 + col]; }
  /// Element at `row`, `col` (0–3 each; not range-checked).
  double operator()(int row, int col) const { return m_[row * 4 + col]; }
  /// The 16 elements, row-major; valid as long as the matrix.
  const double* Data() const { return m_; }
  /// In place: *this = *this × other (this matrix first, then `other`), so a point
  /// goes through this matrix's mapping and then through other's.
  Ryx4x4Matrix& operator*=(const Ryx4x4Matrix& other);
  /// p × M.
  RyxMathPoint Transform(const RyxMathPoint& p) const;
  /// The largest factor by which the matrix scales a length.
  double MaxScale() const;
  /// True when every element equals the identity's exactly.
  bool IsIdentity() const;
  /// True when the 16 elements are equal (compared exactly).
  bool operator==(const Ryx4x4Matrix& o) const;

 private:
  double m_[16];
};

/// A bounding sphere: centre, radius and three validity bits (`flags`). The default
/// sphere has centre (0, 0, 0), radius 0 and flags 0.
///
/// Flags: bit 0 (1) "computed", bit 1 (2) "empty", bit 2 (4) "given". The host's
/// reps carry 5 for an ordinary sphere; 0 or 2 mark a sphere that must not be used.
class RYX_HOST_API Ryx3DBoundingSphere {
 public:
  Ryx3DBoundingSphere() = default;
  /// A sphere of `center`, `radius` (scene units) and `flags`, as given.
  Ryx3DBoundingSphere(const RyxMathPointf& center, float radius, int flags)
      : center_(center), radius_(radius), flags_(flags) {}
  /// Centre, in the coordinates of whoever computed the sphere.
  const RyxMathPointf& GetCenter() const { return center_; }
  /// Radius, in scene units.
  float GetRadius() const { return radius_; }
  /// Validity bits (see the class comment).
  int GetFlags() const { return flags_; }
  /// Sets the centre; radius and flags are kept.
  void SetCenter(const RyxMathPointf& c) { center_ = c; }
  /// Sets the radius; centre and flags are kept.
  void SetRadius(float r) { radius_ = r; }
  /// Sets the flags; bits above the three validity bits are dropped.
  void SetFlags(int f) { flags_ = f & 7; }
  /// In place: the centre is mapped by the matrix (c × M), the radius scaled by the
  /// matrix's largest scale factor. Flags are kept.
  Ryx3DBoundingSphere& operator*=(const Ryx4x4Matrix& m);

 private:
  RyxMathPointf center_;
  float radius_ = 0;
  int flags_ = 0;
};

#include "ModelTransfer.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace ryxtour {
namespace {

// The first bytes of the form, and its version: raised whenever a field is added,
// moved or changes its type.
constexpr std::uint32_t kTransferMagic = 0x4d585952;  // "RYXM" in little-endian order
constexpr std::uint32_t kTransferVersion = 2;

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

class Writer {
 public:
  explicit Writer(const ByteSink& sink) : sink_(sink) { buffer_.reserve(kBufferBytes); }

  template <class T>
  void Value(const T& value) {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    Bytes(&value, sizeof value);
  }
  void Text(const std::string& text) {
    Value(static_cast<std::uint64_t>(text.size()));
    Bytes(text.data(), text.size());
  }
  template <class T>
  void Array(const std::vector<T>& values) {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    Value(static_cast<std::uint64_t>(values.size()));
    Bytes(values.data(), values.size() * sizeof(T));
  }
  void Count(std::size_t n) { Value(static_cast<std::uint64_t>(n)); }
  void Sphere(const Ryx3DBoundingSphere& sphere) {
    const RyxMathPointf& c = sphere.GetCenter();
    Value(c.x), Value(c.y), Value(c.z), Value(sphere.GetRadius());
    Value(static_cast<std::int32_t>(sphere.GetFlags()));
  }

  void Flush() {
    if (!buffer_.empty()) sink_(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  void Bytes(const void* data, std::size_t size) {
    const char* from = static_cast<const char*>(data);
    if (size >= kBufferBytes) {  // large arrays go out as they are, not through the buffer
      Flush();
      sink_(from, size);
      return;
    }
    if (buffer_.size() + size > kBufferBytes) Flush();
    buffer_.insert(buffer_.end(), from, from + size);
  }

  const ByteSink& sink_;
  std::vector<char> buffer_;
};

class Reader {
 public:
  Reader(const char* data, std::size_t size) : at_(data), end_(data + size) {}

  template <class T>
  T Value() {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    T value;
    std::memcpy(&value, Take(sizeof value), sizeof value);
    return value;
  }
  std::string Text() {
    const std::size_t size = Size(1);
    return std::string(Take(size), size);
  }
  template <class T>
  std::vector<T> Array() {
    const std::size_t n = Size(sizeof(T));
    std::vector<T> values(n);
    if (n > 0) std::memcpy(values.data(), Take(n * sizeof(T)), n * sizeof(T));
    return values;
  }
  // A count of things that take at least `least` bytes each: never more than the
  // bytes left could hold, so that a damaged count cannot ask for a huge allocation.
  std::size_t Size(std::size_t least) {
    const std::uint64_t n = Value<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(end_ - at_) / least) Damaged();
    return static_cast<std::size_t>(n);
  }
  Ryx3DBoundingSphere Sphere() {
    RyxMathPointf c;
    c.x = Value<float>(), c.y = Value<float>(), c.z = Value<float>();
    const float radius = Value<float>();
    return Ryx3DBoundingSphere(c, radius, Value<std::int32_t>());
  }
  bool AtEnd() const { return at_ == end_; }

  [[noreturn]] static void Damaged() {
    throw ModelError("the reader handed back a damaged model (its bytes are cut short or "
                     "out of order)");
  }

 private:
  const char* Take(std::size_t size) {
    if (size > static_cast<std::size_t>(end_ - at_)) Damaged();
    const char* from = at_;
    at_ += size;
    return from;
  }

  const char* at_;
  const char* end_;
};

// Whether every index of `model` points where it may: a child whose memory a reader
// damaged without crashing could hand back a whole model that is not one.
bool Consistent(const ImportedModel& model) {
  const int meshes = static_cast<int>(model.meshes.size());
  const int materials = static_cast<int>(model.materials.size());
  const int nodes = static_cast<int>(model.nodes.size());
  if (nodes == 0) return false;
  for (const ModelMesh& mesh : model.meshes)
    if (mesh.material < -1 || mesh.material >= materials) return false;
  for (int n = 0; n < nodes; ++n) {
    const ModelNode& node = model.nodes[n];
    if (n == 0 ? node.parent != -1 : (node.parent < 0 || node.parent >= n)) return false;
    for (int child : node.children)
      if (child <= n || child >= nodes || model.nodes[child].parent != n) return false;
    for (const MeshInstance& instance : node.instances)
      if (instance.mesh < 0 || instance.mesh >= meshes) return false;
  }
  return true;
}

}  // namespace

void WriteModel(const ImportedModel& model, const ByteSink& sink) {
  Writer out(sink);
  out.Value(kTransferMagic);
  out.Value(kTransferVersion);
  out.Text(model.file);

  out.Count(model.materials.size());
  for (const ModelMaterial& material : model.materials) {
    out.Value(material.diffuse);
    out.Value(material.opacity);
  }

  out.Count(model.meshes.size());
  for (const ModelMesh& mesh : model.meshes) {
    out.Text(mesh.name);
    out.Value(static_cast<std::int32_t>(mesh.material));
    out.Array(mesh.mesh->Positions());
    out.Array(mesh.mesh->Normals());
    out.Array(mesh.mesh->Indices());
  }

  out.Count(model.nodes.size());
  for (const ModelNode& node : model.nodes) {
    out.Text(node.name);
    out.Text(node.path);
    out.Value(static_cast<std::int32_t>(node.parent));
    out.Value(static_cast<std::int32_t>(node.depth));
    out.Array(node.matrix);
    out.Array(node.children);
    out.Count(node.instances.size());
    for (const MeshInstance& instance : node.instances) {
      out.Value(static_cast<std::int32_t>(instance.mesh));
      out.Text(instance.name);
    }
    out.Value(node.triangles);
    out.Sphere(node.sphere);
  }

  out.Count(model.warnings.size());
  for (const std::string& warning : model.warnings)
    out.Text(warning);
  out.Value(model.triangles);
  out.Value(static_cast<std::int32_t>(model.up));
  out.Text(model.upReason);
  out.Flush();
}

ImportedModel ReadModel(const char* data, std::size_t size) {
  Reader in(data, size);
  if (in.Value<std::uint32_t>() != kTransferMagic ||
      in.Value<std::uint32_t>() != kTransferVersion)
    Reader::Damaged();
  ImportedModel model;
  model.file = in.Text();

  model.materials.resize(in.Size(sizeof(ModelMaterial)));
  for (ModelMaterial& material : model.materials) {
    material.diffuse = in.Value<std::array<float, 3>>();
    material.opacity = in.Value<float>();
  }

  model.meshes.resize(in.Size(1));
  for (ModelMesh& mesh : model.meshes) {
    mesh.name = in.Text();
    mesh.material = in.Value<std::int32_t>();
    std::vector<float> positions = in.Array<float>();
    std::vector<float> normals = in.Array<float>();
    std::vector<std::uint32_t> indices = in.Array<std::uint32_t>();
    std::string error;
    mesh.mesh = RyxMesh::Make(std::move(positions), std::move(normals), std::move(indices), &error);
    if (mesh.mesh == nullptr) Reader::Damaged();
  }

  model.nodes.resize(in.Size(1));
  for (ModelNode& node : model.nodes) {
    node.name = in.Text();
    node.path = in.Text();
    node.parent = in.Value<std::int32_t>();
    node.depth = in.Value<std::int32_t>();
    node.matrix = in.Array<double>();
    node.children = in.Array<int>();
    node.instances.resize(in.Size(1));
    for (MeshInstance& instance : node.instances) {
      instance.mesh = in.Value<std::int32_t>();
      instance.name = in.Text();
    }
    node.triangles = in.Value<std::int64_t>();
    node.sphere = in.Sphere();
  }

  model.warnings.resize(in.Size(1));
  for (std::string& warning : model.warnings)
    warning = in.Text();
  model.triangles = in.Value<std::int64_t>();
  const std::int32_t up = in.Value<std::int32_t>();
  if (up <= static_cast<std::int32_t>(UpAxis::FromFile) ||
      up > static_cast<std::int32_t>(UpAxis::MinusZ))
    Reader::Damaged();
  model.up = static_cast<UpAxis>(up);
  model.upReason = in.Text();
  if (!in.AtEnd() || !Consistent(model)) Reader::Damaged();
  return model;
}

}  // namespace ryxtour

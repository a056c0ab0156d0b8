#include "import/ModelTransfer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ryxtour {
namespace {

// The first bytes of the form, and its version: raised whenever a field is added,
// moved or changes its type.
constexpr std::uint32_t kTransferMagic = 0x4d585952;  // "RYXM" in little-endian order
constexpr std::uint32_t kTransferVersion = 6;

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

// Writes the form, or only counts its bytes (with a null sink): the model's bytes are
// counted first, so that the reader knows how many to expect and can hold every count
// it reads to what is left.
class Writer {
 public:
  explicit Writer(const ByteSink* sink) : sink_(sink) {
    if (sink_ != nullptr) buffer_.reserve(kBufferBytes);
  }

  template <class T>
  void Value(const T& value) {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    Bytes(&value, sizeof value);
  }
  void Flag(bool value) { Value(static_cast<std::uint8_t>(value ? 1 : 0)); }
  void Text(const std::string& text) {
    Count(text.size());
    Bytes(text.data(), text.size());
  }
  template <class T>
  void Array(const std::vector<T>& values) {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    Count(values.size());
    Bytes(values.data(), values.size() * sizeof(T));
  }
  void Count(std::size_t n) { Value(static_cast<std::uint64_t>(n)); }
  void Sphere(const Ryx3DBoundingSphere& sphere) {
    const RyxMathPointf& c = sphere.GetCenter();
    Value(c.x), Value(c.y), Value(c.z), Value(sphere.GetRadius());
    Value(static_cast<std::int32_t>(sphere.GetFlags()));
  }

  std::uint64_t Total() const { return total_; }
  void Flush() {
    if (!buffer_.empty()) (*sink_)(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  void Bytes(const void* data, std::size_t size) {
    total_ += size;
    if (sink_ == nullptr) return;
    const char* from = static_cast<const char*>(data);
    if (size >= kBufferBytes) {  // large arrays go out as they are, not through the buffer
      Flush();
      (*sink_)(from, size);
      return;
    }
    if (buffer_.size() + size > kBufferBytes) Flush();
    buffer_.insert(buffer_.end(), from, from + size);
  }

  const ByteSink* sink_;  // not owned; null: counting only
  std::vector<char> buffer_;
  std::uint64_t total_ = 0;
};

[[noreturn]] void Damaged() {
  throw ModelError("the reader handed back a damaged model (its bytes are cut short or "
                   "out of order)");
}

class Reader {
 public:
  explicit Reader(const ByteSource& source) : source_(source), buffer_(kBufferBytes) {}

  // The bytes that follow the header, as it gives them.
  void Expect(std::uint64_t bytes) { left_ = bytes; }
  bool AtEnd() {
    if (left_ != 0 || at_ != end_) return false;
    char probe;
    return source_(&probe, 1) == 0;  // and nothing after the model
  }

  template <class T>
  T Value() {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    T value;
    Fill(&value, sizeof value);
    return value;
  }
  bool Flag() {
    const std::uint8_t value = Value<std::uint8_t>();
    if (value > 1) Damaged();
    return value == 1;
  }
  std::string Text() {
    std::string text(Size(1), '\0');
    Fill(text.data(), text.size());
    return text;
  }
  template <class T>
  std::vector<T> Array() {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    std::vector<T> values(Size(sizeof(T)));
    Fill(values.data(), values.size() * sizeof(T));
    return values;
  }
  // A count of things of at least `least` bytes each: never more than the bytes left
  // can hold, so that a damaged count cannot ask for a huge allocation.
  std::size_t Size(std::size_t least) {
    const std::uint64_t n = Value<std::uint64_t>();
    if (n > left_ / least) Damaged();
    return static_cast<std::size_t>(n);
  }
  Ryx3DBoundingSphere Sphere() {
    RyxMathPointf c;
    c.x = Value<float>(), c.y = Value<float>(), c.z = Value<float>();
    const float radius = Value<float>();
    return Ryx3DBoundingSphere(c, radius, Value<std::int32_t>());
  }

 private:
  void Fill(void* data, std::size_t size) {
    if (size == 0) return;
    if (size > left_) Damaged();
    left_ -= size;
    char* to = static_cast<char*>(data);
    const std::size_t buffered = std::min(size, static_cast<std::size_t>(end_ - at_));
    if (buffered > 0) std::memcpy(to, at_, buffered);
    at_ += buffered, to += buffered, size -= buffered;
    // What the buffer lacks: a large array straight from the source, the rest through
    // the buffer.
    while (size >= kBufferBytes) {
      const std::size_t got = source_(to, size);
      if (got == 0) Damaged();
      to += got, size -= got;
    }
    while (size > 0) {
      const std::size_t got = source_(buffer_.data(), buffer_.size());
      if (got == 0) Damaged();
      at_ = buffer_.data(), end_ = at_ + got;
      const std::size_t now = std::min(size, got);
      std::memcpy(to, at_, now);
      at_ += now, to += now, size -= now;
    }
  }

  const ByteSource& source_;
  std::vector<char> buffer_;
  const char* at_ = nullptr;  // the bytes of buffer_ not read yet: [at_, end_)
  const char* end_ = nullptr;
  std::uint64_t left_ = sizeof(std::uint32_t) * 2 + sizeof(std::uint64_t);  // the header's
};

// Whether every index of `model` points where it may: a child whose memory a reader
// damaged without crashing could hand back a whole model that is not one.
bool Consistent(const ImportedModel& model) {
  const int meshes = static_cast<int>(model.meshes.size());
  const int materials = static_cast<int>(model.materials.size());
  const int nodes = static_cast<int>(model.nodes.size());
  if (nodes == 0) return false;
  for (const ModelMesh& mesh : model.meshes)
    if (mesh.material < -1 || mesh.material >= materials ||
        (mesh.mesh == nullptr) != model.outline)
      return false;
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

namespace {

// The textures of the model's meshes, each once, in the order first met.
std::vector<const RyxTexture*> TexturesOf(const ImportedModel& model) {
  std::vector<const RyxTexture*> textures;
  for (const ModelMesh& mesh : model.meshes)
    if (const RyxTexture* texture = mesh.mesh != nullptr ? mesh.mesh->BaseColor().get() : nullptr)
      if (std::find(textures.begin(), textures.end(), texture) == textures.end())
        textures.push_back(texture);
  return textures;
}

// The host meshes of the model's meshes, each once, in the order first met: meshes that
// share one (a CAD part's triangles in two colours) share it on the other side too. An
// outline has none (its meshes' host index is -1).
struct HostMeshes {
  std::vector<const RyxMesh*> list;
  std::unordered_map<const RyxMesh*, std::int32_t> index;  // into list
};
HostMeshes HostMeshesOf(const ImportedModel& model) {
  HostMeshes hosts;
  hosts.index.emplace(nullptr, -1);
  for (const ModelMesh& mesh : model.meshes)
    if (hosts.index.emplace(mesh.mesh.get(), static_cast<std::int32_t>(hosts.list.size())).second)
      hosts.list.push_back(mesh.mesh.get());
  return hosts;
}

// Every field, in one order, for WriteModel and ReadModel alike (read back there in
// the same order).
void WriteBody(const ImportedModel& model, const std::vector<const RyxTexture*>& textures,
               const HostMeshes& hosts, Writer& out) {
  out.Text(model.file);
  out.Flag(model.outline);

  out.Count(model.materials.size());
  for (const ModelMaterial& material : model.materials) {
    out.Value(material.diffuse);
    out.Value(material.opacity);
    out.Flag(material.singleSided);
  }

  out.Count(textures.size());
  for (const RyxTexture* texture : textures) {
    out.Value(static_cast<std::int32_t>(texture->width));
    out.Value(static_cast<std::int32_t>(texture->height));
    out.Array(texture->rgba);
  }

  out.Count(hosts.list.size());
  for (const RyxMesh* mesh : hosts.list) {
    const RyxMesh& host = *mesh;
    out.Array(host.Positions());
    out.Array(host.Normals());
    out.Array(host.Indices());
    out.Sphere(host.Bounds());
    out.Flag(host.SingleSided());
    out.Array(host.TexCoords());
    const auto texture = std::find(textures.begin(), textures.end(), host.BaseColor().get());
    out.Value(static_cast<std::int32_t>(texture == textures.end() ? -1 : texture - textures.begin()));
  }
  out.Count(model.meshes.size());
  for (const ModelMesh& mesh : model.meshes) {
    out.Text(mesh.name);
    out.Value(static_cast<std::int32_t>(mesh.material));
    out.Value(hosts.index.at(mesh.mesh.get()));
  }

  out.Count(model.nodes.size());
  for (const ModelNode& node : model.nodes) {
    out.Text(node.name);
    out.Value(static_cast<std::int32_t>(node.parent));
    out.Value(static_cast<std::int32_t>(node.depth));
    out.Array(node.matrix);
    out.Array(node.children);
    out.Count(node.instances.size());
    for (const MeshInstance& instance : node.instances) {
      out.Value(static_cast<std::int32_t>(instance.mesh));
      out.Text(instance.name);
    }
    out.Value(static_cast<std::int32_t>(node.product));
    out.Value(node.triangles);
    out.Sphere(node.sphere);
  }

  out.Count(model.warnings.size());
  for (const std::string& warning : model.warnings)
    out.Text(warning);
  out.Value(model.triangles);
  out.Value(static_cast<std::int32_t>(model.up));
  out.Text(model.upReason);
}

}  // namespace

void WriteModel(const ImportedModel& model, const ByteSink& sink) {
  const std::vector<const RyxTexture*> textures = TexturesOf(model);
  const HostMeshes hosts = HostMeshesOf(model);
  Writer counter(nullptr);
  WriteBody(model, textures, hosts, counter);
  Writer out(&sink);
  out.Value(kTransferMagic);
  out.Value(kTransferVersion);
  out.Value(counter.Total());
  WriteBody(model, textures, hosts, out);
  out.Flush();
}

ImportedModel ReadModel(const ByteSource& source) {
  Reader in(source);
  if (in.Value<std::uint32_t>() != kTransferMagic || in.Value<std::uint32_t>() != kTransferVersion)
    Damaged();
  in.Expect(in.Value<std::uint64_t>());
  ImportedModel model;
  model.file = in.Text();
  model.outline = in.Flag();

  model.materials.resize(in.Size(sizeof(ModelMaterial::diffuse)));
  for (ModelMaterial& material : model.materials) {
    material.diffuse = in.Value<std::array<float, 3>>();
    material.opacity = in.Value<float>();
    material.singleSided = in.Flag();
  }

  std::vector<std::shared_ptr<const RyxTexture>> textures(in.Size(1));
  for (std::shared_ptr<const RyxTexture>& texture : textures) {
    auto made = std::make_shared<RyxTexture>();
    made->width = in.Value<std::int32_t>();
    made->height = in.Value<std::int32_t>();
    made->rgba = in.Array<std::uint8_t>();
    texture = std::move(made);
  }

  std::vector<std::shared_ptr<const RyxMesh>> hosts(in.Size(1));
  for (std::shared_ptr<const RyxMesh>& host : hosts) {
    std::vector<float> positions = in.Array<float>();
    std::vector<float> normals = in.Array<float>();
    std::vector<std::uint32_t> indices = in.Array<std::uint32_t>();
    const Ryx3DBoundingSphere bounds = in.Sphere();
    RyxMeshSurface surface;
    surface.singleSided = in.Flag();
    surface.texCoords = in.Array<float>();
    const std::int32_t texture = in.Value<std::int32_t>();
    if (texture < -1 || texture >= static_cast<std::int64_t>(textures.size())) Damaged();
    if (texture >= 0) surface.baseColor = textures[texture];
    // The sphere comes with the mesh: computing it again would cost the parent about as
    // much as it cost the child.
    host = RyxMesh::MakeWithBounds(std::move(positions), std::move(normals), std::move(indices),
                                   std::move(surface), bounds);
    if (host == nullptr) Damaged();
  }
  model.meshes.resize(in.Size(1));
  for (ModelMesh& mesh : model.meshes) {
    mesh.name = in.Text();
    mesh.material = in.Value<std::int32_t>();
    const std::int32_t host = in.Value<std::int32_t>();
    if (host < (model.outline ? -1 : 0) || host >= static_cast<std::int64_t>(hosts.size()))
      Damaged();
    if (host >= 0) mesh.mesh = hosts[host];
  }

  model.nodes.resize(in.Size(1));
  for (ModelNode& node : model.nodes) {
    node.name = in.Text();
    node.parent = in.Value<std::int32_t>();
    node.depth = in.Value<std::int32_t>();
    node.matrix = in.Array<double>();
    node.children = in.Array<int>();
    node.instances.resize(in.Size(1));
    for (MeshInstance& instance : node.instances) {
      instance.mesh = in.Value<std::int32_t>();
      instance.name = in.Text();
    }
    node.product = in.Value<std::int32_t>();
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
    Damaged();
  model.up = static_cast<UpAxis>(up);
  model.upReason = in.Text();
  if (!in.AtEnd() || !Consistent(model)) Damaged();
  return model;
}

ImportedModel ReadModel(const char* data, std::size_t size) {
  return ReadModel([&data, &size](char* to, std::size_t most) {
    const std::size_t n = std::min(most, size);
    if (n > 0) std::memcpy(to, data, n);
    data += n, size -= n;
    return n;
  });
}

}  // namespace ryxtour

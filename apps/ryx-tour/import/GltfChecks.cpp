#include "import/GltfChecks.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "import/ImportedModel.h"
#include "import/NodeNames.h"

namespace ryxtour {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kGlbHeader = 20;  // up to the first byte of the JSON
constexpr std::uint32_t kGlbMagic = 0x46546c67;   // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4e4f534a;  // "JSON", the first chunk of glTF 2

std::uint32_t Word(const char* at) {  // little-endian, as a .glb stores its words
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
         std::uint32_t{b[3]} << 24;
}

bool IsGlb(const char* data, std::size_t size) {
  return size >= 4 && Word(data) == kGlbMagic;
}

// Where the JSON of the .glb whose first kGlbHeader bytes are at `head` lies: its
// offset and its length (as the header gives it), or false when there is none. glTF 2
// puts a chunk header (length, "JSON") at byte 12, glTF 1's binary its content length
// and format (0: JSON) at the same place.
bool GlbJson(const char* head, std::size_t& offset, std::uint64_t& length) {
  const std::uint32_t version = Word(head + 4), format = Word(head + 16);
  if (version == 1 ? format != 0 : format != kJsonChunk) return false;
  offset = kGlbHeader;
  length = Word(head + 12);
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Arrays and objects nested deeper than kMaxGltfJsonNesting; `base` is the offset of
// the text in the file, for the place named.
void CheckNesting(const char* text, std::size_t size, std::size_t base) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxGltfJsonNesting)
        throw ModelError("byte " + std::to_string(base + i) +
                         ": its JSON nests arrays and objects more than " +
                         std::to_string(kMaxGltfJsonNesting) +
                         " deep; the glTF reader would overflow its stack on it");
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
}

// One entry of a top-level collection ("nodes", "accessors", "bufferViews"), with the
// members the checks read and nothing else.
struct Entry {
  std::string id;                       // glTF 1's key; empty in glTF 2
  std::vector<std::uint64_t> numbered;  // a node's children as indices (glTF 2)
  std::vector<std::string> named;       // a node's children as ids (glTF 1)
  std::uint64_t count = 0, byteOffset = 0, byteStride = 0, byteLength = 0, componentType = 0;
  bool wholeCount = true;               // "count" is a whole number that is not negative
  bool hasView = false;                 // an accessor's "bufferView"
  std::uint64_t viewIndex = 0;          // glTF 2
  std::string viewId, type;             // glTF 1's bufferView; "VEC3" and the like
};

struct Collection {
  bool keyed = false;  // an object keyed by id (glTF 1), not an array
  std::vector<Entry> entries;
  // The place of entry `i` in a message: a JSON pointer, or glTF 1's id.
  std::string Place(const char* name, const char* one, std::size_t i) const {
    return keyed ? std::string(one) + " " + QuotedName(entries[i].id)
                 : std::string("/") + name + "/" + std::to_string(i);
  }
  // The entry that `index` (glTF 2) or `id` (glTF 1) names, or -1.
  long Find(std::uint64_t index, const std::string& id) {
    if (!keyed) return index < entries.size() ? static_cast<long>(index) : -1;
    if (byId.empty())
      for (std::size_t i = 0; i < entries.size(); ++i)
        byId.emplace(entries[i].id, i);
    const auto found = byId.find(id);
    return found != byId.end() ? static_cast<long>(found->second) : -1;
  }
  std::unordered_map<std::string, std::size_t> byId;  // glTF 1's ids, made by Find
};

// Collects the collections from the parser's events. Depths count the arrays and
// objects open: the document's members are at 1, a collection's entries at 3, a node's
// children at 4.
class GltfEvents : public nlohmann::json_sax<Json> {
 public:
  Collection nodes, accessors, views;

  bool null() override { return Scalar(); }
  bool boolean(bool) override { return Scalar(); }
  bool number_integer(number_integer_t) override {
    if (Member("count")) current_->entries.back().wholeCount = false;
    return Scalar();
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (InChildren()) current_->entries.back().numbered.push_back(value);
    if (depth_ == 3 && current_ != nullptr) {
      Entry& entry = current_->entries.back();
      if (memberKey_ == "count") entry.count = value;
      if (memberKey_ == "byteOffset") entry.byteOffset = value;
      if (memberKey_ == "byteStride") entry.byteStride = value;
      if (memberKey_ == "byteLength") entry.byteLength = value;
      if (memberKey_ == "componentType") entry.componentType = value;
      if (memberKey_ == "bufferView") entry.hasView = true, entry.viewIndex = value;
    }
    return Scalar();
  }
  bool number_float(number_float_t, const string_t&) override {
    if (Member("count")) current_->entries.back().wholeCount = false;
    return Scalar();
  }
  bool string(string_t& value) override {
    if (InChildren()) current_->entries.back().named.push_back(value);
    if (Member("bufferView")) current_->entries.back().hasView = true, current_->entries.back().viewId = value;
    if (Member("type")) current_->entries.back().type = value;
    return Scalar();
  }
  bool binary(binary_t&) override { return Scalar(); }
  bool start_object(std::size_t) override { return Open(true); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& key) override {
    if (depth_ == 1) topKey_ = key;
    if (current_ != nullptr && depth_ == 2) entryKey_ = key;
    if (current_ != nullptr && depth_ == 3) memberKey_ = key;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    parsed_ = false;
    return false;
  }
  bool Parsed() const { return parsed_; }

 private:
  bool Member(const char* name) const {
    return depth_ == 3 && current_ != nullptr && memberKey_ == name;
  }
  bool InChildren() const { return inChildren_ && depth_ == 4; }
  // An entry that is no object is an entry all the same: the indices count it.
  bool Scalar() {
    if (current_ != nullptr && depth_ == 2) Begin();
    return true;
  }
  void Begin() {
    current_->entries.emplace_back();
    if (current_->keyed) current_->entries.back().id = entryKey_;
  }
  bool Open(bool object) {
    ++depth_;
    if (depth_ == 2) {
      current_ = topKey_ == "nodes" ? &nodes
                 : topKey_ == "accessors" ? &accessors
                 : topKey_ == "bufferViews" ? &views
                 : nullptr;
      if (current_ != nullptr) current_->keyed = object;
    } else if (current_ != nullptr && depth_ == 3) {
      Begin();
      memberKey_.clear();
    } else if (current_ == &nodes && depth_ == 4 && !object && memberKey_ == "children") {
      inChildren_ = true;
    }
    return true;
  }
  bool Close() {
    if (depth_ == 4) inChildren_ = false;
    if (depth_ == 2) current_ = nullptr, topKey_.clear();
    --depth_;
    return true;
  }

  int depth_ = 0;
  bool parsed_ = true;
  bool inChildren_ = false;
  Collection* current_ = nullptr;  // the collection being read, one of the three
  std::string topKey_, entryKey_, memberKey_;
};

// The nodes of a glTF document and their children, as indices.
struct NodeTree {
  std::vector<std::string> places;  // how a message names each node
  std::vector<std::vector<int>> children;
};

NodeTree TreeOf(const Collection& nodes) {
  NodeTree tree;
  const std::size_t n = nodes.entries.size();
  tree.children.resize(n);
  std::unordered_map<std::string, int> index;
  for (std::size_t i = 0; i < n; ++i) {
    tree.places.push_back(nodes.Place("nodes", "node", i));
    if (nodes.keyed) index.emplace(nodes.entries[i].id, static_cast<int>(i));
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::uint64_t child : nodes.entries[i].numbered)
      if (child < n) tree.children[i].push_back(static_cast<int>(child));
    for (const std::string& child : nodes.entries[i].named)
      if (auto found = index.find(child); found != index.end())
        tree.children[i].push_back(found->second);
  }
  return tree;
}

// The most levels below and including each node, on an explicit stack (the point is
// not to overflow ours); an edge back to a node on the way down (a cycle, which the
// reader refuses itself) is not followed.
std::vector<int> Heights(const NodeTree& tree) {
  const std::size_t n = tree.children.size();
  std::vector<int> height(n, 0);
  std::vector<char> state(n, 0);  // 0 not met, 1 on the way down, 2 done
  std::vector<std::pair<int, std::size_t>> stack;
  for (std::size_t root = 0; root < n; ++root) {
    if (state[root] != 0) continue;
    state[root] = 1;
    stack.emplace_back(static_cast<int>(root), 0);
    while (!stack.empty()) {
      auto& [node, next] = stack.back();
      const std::vector<int>& children = tree.children[node];
      if (next < children.size()) {
        const int child = children[next++];
        if (state[child] == 0) {
          state[child] = 1;
          stack.emplace_back(child, 0);
        }
        continue;
      }
      int below = 0;
      for (int child : children)
        if (state[child] == 2) below = std::max(below, height[child]);
      height[node] = below + 1;
      state[node] = 2;
      stack.pop_back();
    }
  }
  return height;
}

void CheckNodeDepth(const Collection& nodes) {
  const NodeTree tree = TreeOf(nodes);
  const std::vector<int> height = Heights(tree);
  const auto deepest = std::max_element(height.begin(), height.end());
  if (deepest == height.end() || *deepest <= kMaxGltfNodeDepth) return;
  throw ModelError(tree.places[deepest - height.begin()] + ": its node tree goes " +
                   std::to_string(*deepest) + " levels down from this node; the glTF reader " +
                   "takes at most " + std::to_string(kMaxGltfNodeDepth) +
                   " (a deeper tree overflows its stack)");
}

std::uint64_t ComponentBytes(std::uint64_t type) {
  switch (type) {
    case 5120: case 5121: return 1;  // byte, unsigned byte
    case 5122: case 5123: return 2;  // short, unsigned short
    case 5125: case 5126: return 4;  // unsigned int, float
    default: return 0;
  }
}

std::uint64_t Components(const std::string& type) {
  if (type == "SCALAR") return 1;
  if (type == "VEC2") return 2;
  if (type == "VEC3") return 3;
  if (type == "VEC4" || type == "MAT2") return 4;
  if (type == "MAT3") return 9;
  if (type == "MAT4") return 16;
  return 0;
}

// The first accessor that claims more elements than its buffer view's bytes hold
// (glTF 1 gives the stride on the accessor, glTF 2 on the view), or "".
std::string AccessorDoubt(const Collection& accessors, Collection& views) {
  constexpr std::uint64_t kMostElements = std::uint64_t{1} << 32;
  constexpr std::uint64_t kLongestStride = std::uint64_t{1} << 16;
  constexpr std::uint64_t kLongestView = std::uint64_t{1} << 56;
  for (std::size_t i = 0; i < accessors.entries.size(); ++i) {
    const Entry& a = accessors.entries[i];
    if (!a.hasView) continue;  // zeros or sparse only: nothing read from a buffer
    const std::string place = accessors.Place("accessors", "accessor", i);
    if (!a.wholeCount || a.count > kMostElements)
      return place + " claims a count that is no count of elements";
    const long v = views.Find(a.viewIndex, a.viewId);
    const std::uint64_t element = ComponentBytes(a.componentType) * Components(a.type);
    if (v < 0 || element == 0 || a.count == 0) continue;  // the reader refuses these itself
    const Entry& view = views.entries[static_cast<std::size_t>(v)];
    const std::uint64_t stride =
        std::max(element, a.byteStride > 0 ? a.byteStride : view.byteStride);
    if (stride > kLongestStride || view.byteLength > kLongestView)
      return place + " claims a stride or a buffer view too long to be one";
    const std::uint64_t needs = a.byteOffset + (a.count - 1) * stride + element;
    if (a.byteOffset > view.byteLength || needs > view.byteLength)
      return place + " claims " + std::to_string(a.count) + " elements, up to byte " +
             std::to_string(needs) + " of its buffer view, which holds " +
             std::to_string(view.byteLength);
  }
  return "";
}

GltfChecks CheckJson(const char* text, std::size_t size, std::size_t base) {
  CheckNesting(text, size, base);
  GltfEvents events;
  Json::sax_parse(text, text + size, &events, nlohmann::detail::input_format_t::json, false);
  GltfChecks found;
  if (!events.Parsed()) return found;  // not JSON: assimp says what is wrong
  CheckNodeDepth(events.nodes);
  found.doubt = AccessorDoubt(events.accessors, events.views);
  found.arraysInDoubt = !found.doubt.empty();
  return found;
}

std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return Lower(path.substr(dot + 1));
}

}  // namespace

GltfChecks CheckGltfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  char head[kGlbHeader] = {};
  in.read(head, sizeof head);
  const std::size_t got = static_cast<std::size_t>(in.gcount());
  if (IsGlb(head, got)) {
    std::size_t offset = 0;
    std::uint64_t length = 0;
    if (got < kGlbHeader || !GlbJson(head, offset, length)) return {};
    in.seekg(0, std::ios::end);
    const std::uint64_t fileSize = static_cast<std::uint64_t>(in.tellg());
    length = std::min<std::uint64_t>(length, fileSize - offset);
    std::string text(static_cast<std::size_t>(length), '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return CheckJson(text.data(), text.size(), offset);
  }
  if (ExtensionOf(path) != "gltf") return {};
  in.clear();
  in.seekg(0);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return CheckJson(text.data(), text.size(), 0);
}

GltfChecks CheckGltfMemory(const char* data, std::size_t size, const std::string& hint) {
  if (IsGlb(data, size)) {
    std::size_t offset = 0;
    std::uint64_t length = 0;
    if (size < kGlbHeader || !GlbJson(data, offset, length)) return {};
    return CheckJson(data + offset,
                     static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset)),
                     offset);
  }
  if (Lower(hint) == "gltf") return CheckJson(data, size, 0);
  return {};
}

}  // namespace ryxtour

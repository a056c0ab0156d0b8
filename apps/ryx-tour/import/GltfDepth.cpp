#include "GltfDepth.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ImportedModel.h"
#include "NodeNames.h"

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

// The nodes of a glTF document and their children, as indices.
struct NodeTree {
  std::vector<std::string> places;  // how a message names each node
  std::vector<std::vector<int>> children;
};

// Collects the nodes and their children from the parser's events, keeping nothing else
// of the document (a DOM of a large glTF would cost more than the check). glTF 2:
// "nodes" is an array and children are indices into it; glTF 1: an object keyed by id,
// and children are ids. Depths count the arrays and objects open: the document's
// members are at 1, its nodes at 3, their children at 4.
class NodeEvents : public nlohmann::json_sax<Json> {
 public:
  NodeTree Tree() {
    NodeTree tree;
    tree.children.resize(ids_.size());
    std::unordered_map<std::string, int> index;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      tree.places.push_back(keyed_ ? "node " + QuotedName(ids_[i]) : "/nodes/" + std::to_string(i));
      if (keyed_) index.emplace(ids_[i], static_cast<int>(i));
    }
    const std::uint64_t count = ids_.size();
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      for (std::uint64_t child : numbered_[i])
        if (child < count) tree.children[i].push_back(static_cast<int>(child));
      for (const std::string& child : named_[i])
        if (auto found = index.find(child); found != index.end())
          tree.children[i].push_back(found->second);
    }
    return tree;
  }

  bool null() override { return Scalar(); }
  bool boolean(bool) override { return Scalar(); }
  bool number_integer(number_integer_t) override { return Scalar(); }
  bool number_unsigned(number_unsigned_t value) override {
    if (InChildren()) numbered_.back().push_back(value);
    return Scalar();
  }
  bool number_float(number_float_t, const string_t&) override { return Scalar(); }
  bool string(string_t& value) override {
    if (InChildren()) named_.back().push_back(value);
    return Scalar();
  }
  bool binary(binary_t&) override { return Scalar(); }
  bool start_object(std::size_t) override { return Open(true); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& key) override {
    if (depth_ == 1) topKey_ = key;
    if (inNodes_ && depth_ == 2) nodeKey_ = key;
    if (inNodes_ && depth_ == 3) memberKey_ = key;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    parsed_ = false;
    return false;
  }
  bool Parsed() const { return parsed_; }

 private:
  bool InChildren() const { return inChildren_ && depth_ == 4; }
  // A node that is no object is a node all the same: the indices count it.
  bool Scalar() {
    if (inNodes_ && depth_ == 2) Node();
    return true;
  }
  void Node() {
    ids_.push_back(keyed_ ? nodeKey_ : std::string());
    numbered_.emplace_back();
    named_.emplace_back();
  }
  bool Open(bool object) {
    ++depth_;
    if (depth_ == 2 && topKey_ == "nodes") {
      inNodes_ = true;
      keyed_ = object;
    } else if (inNodes_ && depth_ == 3) {
      Node();
      memberKey_.clear();
    } else if (inNodes_ && depth_ == 4 && !object && memberKey_ == "children") {
      inChildren_ = true;
    }
    return true;
  }
  bool Close() {
    if (depth_ == 4) inChildren_ = false;
    if (depth_ == 2) inNodes_ = false, topKey_.clear();
    --depth_;
    return true;
  }

  int depth_ = 0;
  bool parsed_ = true;
  bool inNodes_ = false, keyed_ = false, inChildren_ = false;
  std::string topKey_, nodeKey_, memberKey_;
  std::vector<std::string> ids_;  // glTF 1's ids, in order
  std::vector<std::vector<std::uint64_t>> numbered_;
  std::vector<std::vector<std::string>> named_;
};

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

void CheckNodeDepth(const char* text, std::size_t size) {
  NodeEvents events;
  Json::sax_parse(text, text + size, &events, nlohmann::detail::input_format_t::json, false);
  if (!events.Parsed()) return;  // not JSON: assimp says what is wrong
  const NodeTree tree = events.Tree();
  const std::vector<int> height = Heights(tree);
  const auto deepest = std::max_element(height.begin(), height.end());
  if (deepest == height.end() || *deepest <= kMaxGltfNodeDepth) return;
  throw ModelError(tree.places[deepest - height.begin()] + ": its node tree goes " +
                   std::to_string(*deepest) + " levels down from this node; the glTF reader " +
                   "takes at most " + std::to_string(kMaxGltfNodeDepth) +
                   " (a deeper tree overflows its stack)");
}

void CheckJson(const char* text, std::size_t size, std::size_t base) {
  CheckNesting(text, size, base);
  CheckNodeDepth(text, size);
}

std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return Lower(path.substr(dot + 1));
}

}  // namespace

void CheckGltfFileDepth(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  char head[kGlbHeader] = {};
  in.read(head, sizeof head);
  const std::size_t got = static_cast<std::size_t>(in.gcount());
  if (IsGlb(head, got)) {
    std::size_t offset = 0;
    std::uint64_t length = 0;
    if (got < kGlbHeader || !GlbJson(head, offset, length)) return;
    in.seekg(0, std::ios::end);
    const std::uint64_t fileSize = static_cast<std::uint64_t>(in.tellg());
    length = std::min<std::uint64_t>(length, fileSize - offset);
    std::string text(static_cast<std::size_t>(length), '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    CheckJson(text.data(), text.size(), offset);
    return;
  }
  if (ExtensionOf(path) != "gltf") return;
  in.clear();
  in.seekg(0);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CheckJson(text.data(), text.size(), 0);
}

void CheckGltfMemoryDepth(const char* data, std::size_t size, const std::string& hint) {
  if (IsGlb(data, size)) {
    std::size_t offset = 0;
    std::uint64_t length = 0;
    if (size < kGlbHeader || !GlbJson(data, offset, length)) return;
    CheckJson(data + offset, static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset)),
              offset);
    return;
  }
  if (Lower(hint) == "gltf") CheckJson(data, size, 0);
}

}  // namespace ryxtour

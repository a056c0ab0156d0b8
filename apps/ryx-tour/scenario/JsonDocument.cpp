#include "scenario/JsonDocument.h"

#include <cmath>
#include <utility>
#include <vector>

#include "scenario/ScenarioError.h"

namespace ryxtour {
namespace {

using nlohmann::json;

// Builds the document from the parser's events, keeping track of where it is so that
// a refusal can name the place.
class DocumentBuilder : public nlohmann::json_sax<json> {
 public:
  json TakeDocument() { return std::move(root_); }
  const ScenarioError& Error() const { return error_; }

  bool null() override { return Place(json(nullptr)); }
  bool boolean(bool v) override { return Place(json(v)); }
  bool number_integer(number_integer_t v) override { return Place(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Place(json(v)); }
  bool number_float(number_float_t v, const string_t& text) override {
    if (!std::isfinite(v))
      return Fail(CurrentPointer(), "the number " + Shorten(text) + " is too large for a double");
    return Place(json(v));
  }
  bool string(string_t& v) override { return Place(json(std::move(v))); }
  bool binary(binary_t&) override { return Fail(CurrentPointer(), "binary values are not JSON"); }

  bool start_object(std::size_t) override { return Open(json::object(), false); }
  bool start_array(std::size_t) override { return Open(json::array(), true); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool key(string_t& k) override {
    Frame& f = frames_.back();
    if (f.container->contains(k))
      return Fail(PointerMember(PointerOf(frames_.size() - 1), k),
                  "the key " + Quoted(k) + " appears twice in this object");
    f.key = std::move(k);
    f.haveKey = true;
    return true;
  }

  bool parse_error(std::size_t, const std::string& lastRead,
                   const nlohmann::detail::exception& ex) override {
    // "[json.exception.parse_error.101] parse error at line 1, column 3: ..."
    std::string what = ex.what();
    const std::size_t start = what.find("] ");
    if (start != std::string::npos) what.erase(0, start + 2);
    // The parser stops at the first slash of a // or /* */ comment.
    if (!lastRead.empty() && lastRead.back() == '/') {
      const std::size_t at = what.find("at line"), end = what.find(':');
      const std::string place =
          at < end && end != std::string::npos ? what.substr(at, end - at) : "";
      return Fail(CurrentPointer(), "comments are not allowed in JSON" +
                                        (place.empty() ? "" : " (" + place + ")") +
                                        "; write a comment as a \"//\" key of an object: "
                                        "\"//\": \"what it says\"");
    }
    return Fail(CurrentPointer(), "malformed JSON: " + Shorten(what));
  }

 private:
  struct Frame {
    json* container;
    bool isArray;
    std::size_t count = 0;  // elements placed so far
    std::string key;        // objects: key of the member being read,
    bool haveKey = false;   // while its value is not yet placed
  };

  static std::string Shorten(const std::string& s) {
    constexpr std::size_t kMax = 120;
    return s.size() <= kMax ? s : s.substr(0, kMax) + "...";
  }

  // Pointer of the container of frame `depth` (0 the outermost).
  std::string PointerOf(std::size_t depth) const {
    std::string p;
    for (std::size_t i = 0; i < depth; ++i) {
      const Frame& f = frames_[i];
      if (!f.isArray && !f.haveKey) break;  // between members: the object itself
      p = f.isArray ? PointerIndex(p, f.count) : PointerMember(p, f.key);
    }
    return p;
  }
  // Pointer of the value being read now.
  std::string CurrentPointer() const { return PointerOf(frames_.size()); }

  bool Fail(std::string pointer, const std::string& message) {
    error_ = ScenarioError(std::move(pointer), message);
    return false;
  }

  // Stores `v` where the parser is, and returns where it went.
  json* Store(json&& v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = frames_.back();
    if (f.isArray) {
      f.container->push_back(std::move(v));
      return &f.container->back();
    }
    json& member = (*f.container)[f.key];
    member = std::move(v);
    return &member;
  }
  bool Place(json&& v) {
    Store(std::move(v));
    Placed();
    return true;
  }
  void Placed() {
    if (frames_.empty()) return;
    ++frames_.back().count;
    frames_.back().haveKey = false;
  }

  // Only the innermost open container ever grows, so the addresses of the open ones
  // stay valid while they are open.
  bool Open(json&& empty, bool isArray) {
    if (frames_.size() >= static_cast<std::size_t>(kMaxJsonDepth))
      return Fail(CurrentPointer(),
                  "JSON nested deeper than " + std::to_string(kMaxJsonDepth) +
                      " levels; write deep structures through \"reps\" and names");
    json* placed = Store(std::move(empty));
    frames_.push_back(Frame{placed, isArray, 0, std::string(), false});
    return true;
  }
  bool Close() {
    frames_.pop_back();
    Placed();
    return true;
  }

  json root_;
  std::vector<Frame> frames_;
  ScenarioError error_{"", ""};
};

}  // namespace

json ParseJsonDocument(const std::string& text) {
  DocumentBuilder builder;
  if (!json::sax_parse(text.begin(), text.end(), &builder)) throw builder.Error();
  return builder.TakeDocument();
}

}  // namespace ryxtour

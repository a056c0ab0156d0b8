// The check of a JSON text: one pass over the parser's events that builds nothing.
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scenario/JsonDocument.h"
#include "scenario/ScenarioError.h"

namespace ryxtour {
namespace {

using nlohmann::json;

// The longest piece of file text (a token) quoted in a parser message; longer tokens
// are shortened at a character boundary and marked with "...".
constexpr std::size_t kLongestToken = 40;

// Whether byte `i` of `s` begins a character (UTF-8) and no "<U+XXXX>", the parser's
// escape of a control character, is cut there.
bool IsCut(const std::string& s, std::size_t i) {
  if (i == 0 || i >= s.size()) return true;
  if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) return false;
  const std::size_t open = s.rfind("<U+", i - 1);
  return open == std::string::npos || open + 8 <= i || s.find('>', open) < i;
}

// `token` kept to its first kLongestToken bytes ("1234567...").
std::string TokenStart(const std::string& token) {
  if (token.size() <= kLongestToken) return token;
  std::size_t end = kLongestToken;
  while (!IsCut(token, end))
    --end;
  return token.substr(0, end) + "...";
}

// `token` kept to its last kLongestToken bytes ("...xyz"): where the parser stopped.
std::string TokenEnd(const std::string& token) {
  if (token.size() <= kLongestToken) return token;
  std::size_t begin = token.size() - kLongestToken;
  while (!IsCut(token, begin))
    ++begin;
  return "..." + token.substr(begin);
}

// The parser's message with the piece of file text it quotes shortened, the words of
// the message whole: "parse error at line 1, column 9: syntax error while parsing
// object - invalid literal; last read: '1 x'; expected '}'", "number overflow parsing
// '1e400'".
std::string ParserMessage(std::string what) {
  // "[json.exception.parse_error.101] parse error at ..."
  const std::size_t start = what.find("] ");
  if (start != std::string::npos) what.erase(0, start + 2);
  for (const char* lead : {"last read: '", "parsing '"}) {
    const std::size_t open = what.find(lead);
    if (open == std::string::npos) continue;
    const std::size_t begin = open + std::string(lead).size();
    std::size_t end = what.rfind("'; expected ");
    if (end == std::string::npos || end < begin) end = what.size() - 1;
    if (end < begin || what[end] != '\'') continue;
    const std::string token = what.substr(begin, end - begin);
    what.replace(begin, end - begin, lead[0] == 'l' ? TokenEnd(token) : TokenStart(token));
    break;
  }
  return what;
}

// Follows the parser's events, keeping track of where it is so that a refusal can name
// the place: of each open array the count of its elements so far, of each open object
// its keys so far and the key of the member being read.
class TextChecker : public nlohmann::json_sax<json> {
 public:
  explicit TextChecker(const std::string& text) : text_(text) {}
  const ScenarioError& Error() const { return error_; }

  bool null() override { return Placed(); }
  bool boolean(bool) override { return Placed(); }
  bool number_integer(number_integer_t) override { return Placed(); }
  bool number_unsigned(number_unsigned_t) override { return Placed(); }
  bool number_float(number_float_t v, const string_t& text) override {
    if (!std::isfinite(v))
      return Fail(CurrentPointer(),
                  "the number " + TokenStart(text) + " is too large for a double");
    return Placed();
  }
  bool string(string_t&) override { return Placed(); }
  bool binary(binary_t&) override { return Fail(CurrentPointer(), "binary values are not JSON"); }

  bool start_object(std::size_t) override { return Open(false); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool key(string_t& k) override {
    Frame& f = frames_.back();
    if (!f.keys.insert(k).second)
      return Fail(PointerMember(PointerOf(frames_.size() - 1), k),
                  "the key " + Quoted(k) + " appears twice in this object");
    f.key = std::move(k);
    f.haveKey = true;
    return true;
  }

  // `position` counts the bytes read, the one the parser stopped at included: a comment
  // stops it at its first slash.
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    if (position >= 1 && position < text_.size() && text_[position - 1] == '/' &&
        (text_[position] == '/' || text_[position] == '*'))
      return Fail(CurrentPointer(), "comments are not allowed in JSON (" +
                                        LineAndColumn(ex.what()) +
                                        "); write a comment as a \"//\" key of an object: "
                                        "\"//\": \"what it says\"");
    return Fail(CurrentPointer(), "malformed JSON: " + ParserMessage(ex.what()));
  }

 private:
  struct Frame {
    bool isArray;
    std::size_t count = 0;       // elements placed so far
    std::set<std::string> keys;  // objects: the keys so far,
    std::string key;             // the key of the member being read,
    bool haveKey = false;        // while its value is not yet placed
  };

  // "line 3, column 5" of a parser message.
  static std::string LineAndColumn(const std::string& what) {
    const std::size_t line = what.find("line ");
    const std::size_t colon = what.find(':', line);
    return line == std::string::npos || colon == std::string::npos
               ? "here"
               : "at " + what.substr(line, colon - line);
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

  bool Placed() {
    if (frames_.empty()) return true;
    ++frames_.back().count;
    frames_.back().haveKey = false;
    return true;
  }

  bool Open(bool isArray) {
    if (frames_.size() >= static_cast<std::size_t>(kMaxJsonDepth))
      return Fail(CurrentPointer(),
                  "JSON nested deeper than " + std::to_string(kMaxJsonDepth) +
                      " levels; write deep structures through \"reps\" and names");
    frames_.push_back(Frame{isArray, 0, {}, std::string(), false});
    return true;
  }
  bool Close() {
    frames_.pop_back();
    return Placed();
  }

  const std::string& text_;
  std::vector<Frame> frames_;
  ScenarioError error_{"", ""};
};

}  // namespace

void CheckJsonText(const std::string& text) {
  TextChecker checker(text);
  if (!json::sax_parse(text.begin(), text.end(), &checker)) throw checker.Error();
}

}  // namespace ryxtour

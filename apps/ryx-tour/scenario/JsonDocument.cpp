#include "scenario/JsonDocument.h"

#include "scenario/ScenarioError.h"

namespace ryxtour {
namespace {

using nlohmann::json;

// Walks of a text that passed CheckJsonText: each value is known to be whole and well
// formed, so finding where one ends takes only its brackets and strings.

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t SkipSpace(const std::string& text, std::size_t i) {
  while (i < text.size() && IsSpace(text[i]))
    ++i;
  return i;
}

// The end of the string that opens at `i` (past its closing quote).
std::size_t StringEnd(const std::string& text, std::size_t i) {
  for (++i; text[i] != '"'; ++i)
    if (text[i] == '\\') ++i;
  return i + 1;
}

// The end of the value that starts at `i`.
std::size_t ValueEnd(const std::string& text, std::size_t i) {
  const char first = text[i];
  if (first == '"') return StringEnd(text, i);
  if (first != '[' && first != '{') {  // a number, true, false or null
    while (i < text.size() && !IsSpace(text[i]) && text[i] != ',' && text[i] != ']' &&
           text[i] != '}')
      ++i;
    return i;
  }
  std::size_t depth = 0;
  for (;; ++i) {
    const char c = text[i];
    if (c == '"') {
      i = StringEnd(text, i) - 1;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if ((c == ']' || c == '}') && --depth == 0) {
      return i + 1;
    }
  }
}

// Calls `each(begin, end)` for the members (`begin` at the key) or the elements of the
// object or array that opens at `i`.
template <typename Each>
void ForEachPart(const std::string& text, std::size_t open, Each each) {
  const bool members = text[open] == '{';
  std::size_t i = SkipSpace(text, open + 1);
  if (text[i] == ']' || text[i] == '}') return;
  for (;;) {
    std::size_t end = ValueEnd(text, i);
    if (members) end = ValueEnd(text, SkipSpace(text, SkipSpace(text, end) + 1));  // past ':'
    each(i, end);
    i = SkipSpace(text, end);
    if (text[i] != ',') return;
    i = SkipSpace(text, i + 1);
  }
}

json Parse(const std::string& text, std::size_t begin, std::size_t end) {
  return json::parse(text.data() + begin, text.data() + end);
}

bool HasPrefix(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

json ParseJsonDocument(const std::string& text) {
  CheckJsonText(text);
  return json::parse(text);
}

JsonDocument::JsonDocument(const std::string& text, const std::vector<std::string>& large)
    : text_(text) {
  CheckJsonText(text);
  std::size_t begin = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a byte order mark
  begin = SkipSpace(text, begin);
  root_ = Tree(Span{begin, ValueEnd(text, begin)}, "", large);
}

// The tree of the value at `value`, found at `pointer`; only objects that lead to a
// large array are walked here, member by member, the rest is parsed whole.
json JsonDocument::Tree(Span value, const std::string& pointer,
                        const std::vector<std::string>& large) {
  const char first = text_[value.begin];
  bool leads = false;
  for (const std::string& p : large) {
    if (p == pointer && first == '[') {
      large_.emplace(pointer, value);
      return json::array();
    }
    leads = leads || HasPrefix(p, pointer + "/");
  }
  if (!leads || first != '{') return Parse(text_, value.begin, value.end);
  json object = json::object();
  ForEachPart(text_, value.begin, [&](std::size_t begin, std::size_t end) {
    const std::size_t keyEnd = ValueEnd(text_, begin);
    const std::string key = Parse(text_, begin, keyEnd).get<std::string>();
    const std::size_t valueBegin = SkipSpace(text_, SkipSpace(text_, keyEnd) + 1);
    object[key] = Tree(Span{valueBegin, end}, PointerMember(pointer, key), large);
  });
  return object;
}

void JsonDocument::ForEach(const json& array, const std::string& pointer,
                           const std::function<void(std::size_t, const json&)>& each) const {
  const auto found = large_.find(pointer);
  if (found == large_.end()) {
    for (std::size_t i = 0; i < array.size(); ++i)
      each(i, array[i]);
    return;
  }
  std::size_t index = 0;
  ForEachPart(text_, found->second.begin,
              [&](std::size_t begin, std::size_t end) { each(index++, Parse(text_, begin, end)); });
}

}  // namespace ryxtour

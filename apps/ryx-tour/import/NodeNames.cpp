/*
 * Turns raw text from a model file into names and message text that can be printed, and makes
 * sibling names distinct. Utf8Length decides where each character ends; QuotedName and ReaderText
 * escape what cannot be shown through AppendEscaped, while PrintableName replaces it with a
 * question mark. IsUnnamed, NameFromMeshes and UniqueAmongSiblings work on whole names, and no
 * function keeps state between calls.
 */
#include "import/NodeNames.h"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>

namespace ryxtour {
namespace {

// The length of the UTF-8 sequence that starts at `i`, or 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t Utf8Length(const std::string& s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) return 1;
  std::size_t n;
  unsigned int lowest;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2, lowest = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, lowest = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, lowest = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the string is refused before its missing bytes are read.
  if (i + n > s.size()) return 0;
  // The mask keeps the payload bits of the lead byte: 0x1F for n = 2, 0x0F for 3, 0x07 for 4. C3
  // A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  unsigned int value = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // Lead and continuation bytes can look right and still spell a forbidden value: E0 80 80 decodes
  // to 0, below 0x800, and ED A0 80 to the surrogate 0xD800.
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return n;
}

// Appends the character of `s` at `i`, escaped (see QuotedName; `"` and `\` only when
// `quoted`), to `out`; returns where the next character starts.
std::size_t AppendEscaped(const std::string& s, std::size_t i, bool quoted, std::string& out) {
  const char* const hex = "0123456789abcdef";
  const unsigned char b = static_cast<unsigned char>(s[i]);
  const std::size_t length = Utf8Length(s, i);
  if (length == 0) {  // not UTF-8: the byte, in hex
    out += "\\x";
    out += hex[b >> 4];
    out += hex[b & 0xF];
    return i + 1;
  }
  if (length > 1) {
    // U+0080 to U+009F (C2 80 to C2 9F) are control characters too.
    const unsigned char second = static_cast<unsigned char>(s[i + 1]);
    if (b == 0xC2 && second <= 0x9F) {
      out += "\\u00";
      out += hex[second >> 4];
      out += hex[second & 0xF];
    } else {
      out.append(s, i, length);
    }
    return i + length;
  }
  const char c = s[i];
  if (quoted && (c == '"' || c == '\\')) {
    out += '\\';
    out += c;
  } else if (c == '\n') {
    out += "\\n";
  } else if (c == '\r') {
    out += "\\r";
  } else if (c == '\t') {
    out += "\\t";
  } else if (b < 0x20 || b == 0x7F) {
    out += "\\u00";
    out += hex[b >> 4];
    out += hex[b & 0xF];
  } else {
    out += c;
  }
  return i + 1;
}

// An empty range is not a number, so "rod-" keeps its dash and "nodes[]" counts as a given name.
bool IsDigits(const std::string& s, std::size_t from, std::size_t to) {
  if (from >= to) return false;
  for (std::size_t i = from; i < to; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// `name` less a trailing "-N"; `name` itself when it has none.
std::string WithoutPrimitiveIndex(const std::string& name) {
  const std::size_t dash = name.rfind('-');
  if (dash == std::string::npos || dash == 0 || !IsDigits(name, dash + 1, name.size())) return name;
  return name.substr(0, dash);
}

}  // namespace

std::string QuotedName(const std::string& text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size();)
    i = AppendEscaped(text, i, true, out);
  return out + "\"";
}

std::string ReaderText(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == ' '))
    --end;
  std::string out;
  std::string next;
  for (std::size_t i = 0; i < end;) {
    next.clear();
    const std::size_t after = AppendEscaped(text, i, false, next);
    // The limit is tested with the whole escaped character before it is appended, so neither an
    // escape nor a UTF-8 sequence is split. The dots come on top: a cut text can reach 403 bytes.
    if (out.size() + next.size() > kMaxReaderTextBytes) return out + "...";
    out += next;
    i = after;
  }
  return out;
}

std::string PrintableName(const std::string& raw, const std::string& fallback) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    const std::size_t n = Utf8Length(raw, i);
    const unsigned char b = static_cast<unsigned char>(raw[i]);
    // An invalid byte advances by one only, so that a valid character right after it is still
    // recognised.
    if (n == 0 || b < 0x20 || b == 0x7F) {
      out += '?';
      i += n == 0 ? 1 : n;
      continue;
    }
    out.append(raw, i, n);
    i += n;
  }
  // The search restarts from the beginning because a replacement can form a new separator: two
  // spaces on both sides of a slash leave one on each side after the first pass. Each pass
  // shortens the text by two bytes, so the loop ends.
  for (std::size_t at; (at = out.find(kPathSeparator)) != std::string::npos;)
    out.replace(at, 3, "/");
  return out.empty() ? fallback : out;
}

bool IsUnnamed(const std::string& raw) {
  if (raw.empty()) return true;
  const std::string prefix = "nodes[";
  return raw.size() > prefix.size() + 1 && raw.compare(0, prefix.size(), prefix) == 0 &&
         raw.back() == ']' && IsDigits(raw, prefix.size(), raw.size() - 1);
}

std::string NameFromMeshes(const std::vector<std::string>& meshNames) {
  if (meshNames.empty()) return "";
  if (meshNames.size() == 1) return meshNames[0];
  const std::string stem = WithoutPrimitiveIndex(meshNames[0]);
  // The stem is used only if every mesh is that stem plus a number: "rod-0" and "rod-1" give
  // "rod", but "rod-0" and "pin-0", or "rod-0" and "rod", give the first mesh's name.
  for (const std::string& name : meshNames)
    if (name == stem || WithoutPrimitiveIndex(name) != stem) return meshNames[0];
  return stem;
}

std::vector<std::string> UniqueAmongSiblings(const std::vector<std::string>& names) {
  // All given names are taken from the start, so a generated suffix cannot collide with a later
  // sibling: "rod", "rod", "rod#2" become "rod", "rod#3", "rod#2".
  std::unordered_set<std::string> taken(names.begin(), names.end());
  std::unordered_map<std::string, int> seen;  // name → next suffix to try
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& name : names) {
    auto [it, first] = seen.emplace(name, 2);
    if (first) {
      out.push_back(name);
      continue;
    }
    std::string unique;
    do {
      unique = name + "#" + std::to_string(it->second++);
    } while (!taken.insert(unique).second);
    out.push_back(std::move(unique));
  }
  return out;
}

}  // namespace ryxtour

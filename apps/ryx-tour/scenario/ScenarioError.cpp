#include "scenario/ScenarioError.h"

#include <cstdio>

#include "scenario/JsonEscape.h"

namespace ryxtour {
namespace {

// `text` with its control characters written as JSON escapes, the rest as it is.
std::string EscapeControls(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c != 0x7f) {
      out += static_cast<char>(c);
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", c);
    out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : escape;
  }
  return out;
}

}  // namespace

std::string FormatScenarioError(const std::string& file, const ScenarioError& error) {
  std::string line = EscapeControls(file) + ": ";
  if (!error.Pointer().empty()) line += EscapeControls(error.Pointer()) + ": ";
  return line + error.what();
}

std::string Quoted(const std::string& text) {
  constexpr std::size_t kLongest = 120;
  std::size_t size = text.size();
  if (size > kLongest) {
    size = kLongest;
    // Back to the first byte of a UTF-8 sequence, so that no character is split.
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
      --size;
  }
  std::string out = "\"";
  AppendJsonEscaped(out, text.substr(0, size));
  out += '"';
  if (size < text.size()) out += "...";
  return out;
}

std::string PointerMember(const std::string& base, const std::string& key) {
  std::string out = base + "/";
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string PointerIndex(const std::string& base, std::size_t index) {
  return base + "/" + std::to_string(index);
}

}  // namespace ryxtour

/*
 * Builds the one-line text of a scenario error and the JSON pointers that say where in the
 * scenario it lies.
 */
#include "ScenarioError.h"

namespace ryxtour {

std::string FormatScenarioError(const std::string& file, const ScenarioError& error) {
  std::string line = file + ": ";
  if (!error.Pointer().empty()) line += error.Pointer() + ": ";
  return line + error.what();
}

std::string PointerMember(const std::string& base, const std::string& key) {
  std::string out = base + "/";
  // Escaping keeps a slash inside a key from reading as a new level: key "a/b~c" gives "/a~1b~0c".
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

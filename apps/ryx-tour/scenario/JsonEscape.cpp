/*
 * Escapes text in one pass over its bytes, appending to what the caller's string already holds.
 */
#include "scenario/JsonEscape.h"

#include <cstdio>

namespace ryxtour {

void AppendJsonEscaped(std::string& out, const std::string& value) {
  // Unsigned, so that UTF-8 bytes from 0x80 up are not negative, hence below 0x20, and pass
  // through unchanged.
  for (unsigned char c : value) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
}

}  // namespace ryxtour

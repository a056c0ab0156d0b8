/*
 * Measures and shortens UTF-8 text, counting each code point as one column, and finds the
 * terminal's width.
 */
#include "output/TextColumns.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace ryxtour {

int Columns(const std::string& text) {
  int n = 0;
  for (unsigned char c : text)
    n += (c & 0xC0) != 0x80;
  return n;
}

std::string Cut(const std::string& text, int columns, bool fromEnd) {
  const int drop = Columns(text) - std::max(0, columns);
  if (drop <= 0) return text;
  int seen = 0;
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    const bool starts = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    // Stops at the start of a character, so none is split: keeping 4 columns of abcdef from the
    // end drops 2 and gives cdef.
    if (starts && seen++ == (fromEnd ? drop : std::max(0, columns))) break;
  }
  return fromEnd ? text.substr(at) : text.substr(0, at);
}

std::string KeepEnd(const std::string& text, int columns) {
  if (Columns(text) <= columns) return text;
  // The dots take three of the columns: assembly in 6 becomes ...bly.
  return columns > 3 ? "..." + Cut(text, columns - 3, true) : Cut(text, columns, false);
}

int TerminalColumns(std::FILE* out) {
  winsize size{};
  if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace ryxtour

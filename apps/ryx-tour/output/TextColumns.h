// Text laid out in terminal columns: one column per UTF-8 code point (what ryx-tour
// prints is printable text: names are made printable when they are read).
#pragma once

#include <cstdio>
#include <string>

namespace ryxtour {

// Columns `text` takes.
int Columns(const std::string& text);

// The first `columns` code points of `text`, or its last ones (`fromEnd`); never a
// piece of a code point.
std::string Cut(const std::string& text, int columns, bool fromEnd);

// `text` in at most `columns` columns, losing its start: "..." and its last code
// points (the end of a path names the element). Shorter room than 4 cuts plainly.
std::string KeepEnd(const std::string& text, int columns);

// Columns of the terminal `out` writes to (TIOCGWINSZ), 80 when it does not say.
int TerminalColumns(std::FILE* out);

}  // namespace ryxtour

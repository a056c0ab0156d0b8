// Printable names for the nodes and mesh instances of a model, so that every element
// has one path (`engine / crankshaft / rod#2`) that can be printed, selected and
// written in a scenario.
//
// - A name is the file's, made printable: bytes that are not UTF-8 and control
//   characters become "?", and the separator " / " inside a name becomes "/", so that
//   a path splits back into its names.
// - A node the file leaves unnamed (no name, or the "nodes[N]" that assimp gives an
//   unnamed glTF node) takes the name of the meshes it holds: their common name, less
//   the "-N" that assimp adds per glTF primitive. An unnamed node without meshes keeps
//   assimp's name, or is called "node". An unnamed root (or assimp's "ROOT") is named
//   after the file.
// - Among the children of one node (its mesh instances and its child nodes together),
//   the first of several equal names stays as it is, the next ones get "#2", "#3", …
//   (skipping any that the file itself gives another sibling), in file order: the same
//   file always gives the same names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ryxtour {

constexpr const char* kPathSeparator = " / ";
constexpr std::size_t kPathSeparatorBytes = 3;

// `text` in double quotes, fit for a one-line message: `"` and `\` take a `\` before
// them, control characters (bytes below 0x20, 0x7F, and U+0080 to U+009F) become \n,
// \r, \t or \u and four hex digits, and a byte that is not UTF-8 becomes \x and two
// hex digits. Anything else (UTF-8 text) stays as it is.
std::string QuotedName(const std::string& text);

// The most bytes of a reader's text that a message quotes (ReaderText).
constexpr std::size_t kMaxReaderTextBytes = 400;

// A text from a reader (assimp's warnings and errors, a CAD library's messages), which
// may quote any part of the file, fit for one line of a message: escaped as QuotedName
// escapes (without the quotes, so `"` and `\` stay as they are), less trailing spaces
// and line ends, and cut at a character boundary after kMaxReaderTextBytes bytes of
// escaped text, with "..." after the cut. Nothing of it reaches a terminal unescaped.
std::string ReaderText(const std::string& text);

// `raw` made printable (see above); `fallback` when nothing is left.
std::string PrintableName(const std::string& raw, const std::string& fallback);

// True for a name that the file did not give: empty, or assimp's "nodes[N]".
bool IsUnnamed(const std::string& raw);

// The name an unnamed node takes from the (printable) names of its meshes; empty when
// there are none.
std::string NameFromMeshes(const std::vector<std::string>& meshNames);

// The names made unique among siblings (see above), in the same order.
std::vector<std::string> UniqueAmongSiblings(const std::vector<std::string>& names);

}  // namespace ryxtour

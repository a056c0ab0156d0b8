// What ryx-tour checks in a glTF file before assimp reads it.
//
// - Depth. assimp's glTF readers go down the node tree recursively, a stack frame or
//   more per level, and its JSON parser goes down nested arrays and objects the same
//   way: a chain of 20,000 nodes, or JSON nested a million deep, overflows the stack
//   and ends the reading process. Trees and nesting deeper than the bounds below are
//   refused instead (ModelError), naming the place (a JSON pointer or glTF 1's id for
//   a node, a byte offset for nesting). Real models stay far inside them.
// - Accessor counts. An accessor that claims more elements than its buffer view's bytes
//   hold (a count of 2^53, say) can make assimp hand over an array shorter than the
//   vertex count it reports (glTF 1's NORMAL: one byte for 24 normals). The import then
//   trusts no per-vertex array of the file but the positions, whose count assimp
//   allocates by: normals are recomputed from the triangles and texture coordinates
//   dropped (GltfChecks::arraysInDoubt, with a warning naming the accessor).
//
// Only the JSON is looked at: all of a .gltf, the JSON chunk of a .glb (glTF 2) or the
// JSON content of a glTF 1 binary, through the parser's events (no document is kept).
// JSON that does not parse is left to assimp, which says what is wrong with it.
#pragma once

#include <cstddef>
#include <string>

namespace ryxtour {

// The deepest node tree a glTF file may have (levels, the root's counted); assimp's
// reader overflows an 8 MiB stack near 17,000.
constexpr int kMaxGltfNodeDepth = 8192;
// The deepest nesting of arrays and objects in its JSON.
constexpr int kMaxGltfJsonNesting = 10000;

// What the checks found that does not refuse the file.
struct GltfChecks {
  // An accessor claims more than its buffer view holds: the file's normals and texture
  // coordinates are not to be read. `doubt` says which accessor and why.
  bool arraysInDoubt = false;
  std::string doubt;
};

// Checks the file at `path` when it is a glTF file (its extension is .gltf or .glb,
// or it begins as a .glb does), reading only the JSON of a binary file. Throws
// ModelError when it is too deep (see above). Any other file, and one that cannot be
// read, is left to the import: nothing found.
GltfChecks CheckGltfFile(const std::string& path);

// The same checks on `size` bytes at `data`, a glTF file when `hint` (an extension, as
// ImportModelMemory takes it) is "gltf" or "glb" or the bytes begin as a .glb does.
GltfChecks CheckGltfMemory(const char* data, std::size_t size, const std::string& hint);

}  // namespace ryxtour

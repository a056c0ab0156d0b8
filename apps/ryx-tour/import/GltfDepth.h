// A glTF file's depth, checked before assimp reads it. assimp's glTF readers go down the
// node tree recursively, a stack frame or more per level, and its JSON parser goes
// down nested arrays and objects the same way: a chain of 20,000 nodes, or JSON nested
// a million deep, overflows the stack and ends the reading process. Trees and nesting
// deeper than the bounds below are refused instead, naming the place (a JSON pointer
// for a node, a byte offset for nesting). Real models stay far inside them.
//
// Only the JSON is looked at: all of a .gltf, the JSON chunk of a .glb (glTF 2) or the
// JSON content of a glTF 1 binary. JSON that does not parse is left to assimp, which
// says what is wrong with it.
#pragma once

#include <cstddef>
#include <string>

namespace ryxtour {

// The deepest node tree a glTF file may have (levels, the root's counted); assimp's
// reader overflows an 8 MiB stack near 17,000.
constexpr int kMaxGltfNodeDepth = 8192;
// The deepest nesting of arrays and objects in its JSON.
constexpr int kMaxGltfJsonNesting = 10000;

// Checks the file at `path` when it is a glTF file (its extension is .gltf or .glb,
// or it begins as a .glb does), reading only the JSON of a binary file; throws
// ModelError when it is too deep (see above). Any other file, and one that cannot be
// read, is left to the import.
void CheckGltfFileDepth(const std::string& path);

// The same check on `size` bytes at `data`, a glTF file when `hint` (an extension, as
// ImportModelMemory takes it) is "gltf" or "glb" or the bytes begin as a .glb does.
void CheckGltfMemoryDepth(const char* data, std::size_t size, const std::string& hint);

}  // namespace ryxtour

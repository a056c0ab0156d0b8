// One host mesh for meshes of equal contents: a file that repeats a part as meshes of
// its own (a bolt written out for every place it sits, as many exporters write
// glTF) gets one host mesh for all of them, as the instances of one mesh share theirs,
// so that the model holds it, hands it over and draws it once.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "RyxMesh.h"

namespace ryxtour {

class SameMeshes {
 public:
  // The mesh given earlier whose contents equal `mesh`'s (the same positions, normals,
  // triangles and texture coordinates, bit for bit, the same sides and the same
  // texture), or `mesh`, which later ones are then compared with. Never null for a
  // mesh that is not null.
  std::shared_ptr<const RyxMesh> Shared(std::shared_ptr<const RyxMesh> mesh);

 private:
  std::unordered_multimap<std::uint64_t, std::shared_ptr<const RyxMesh>> byContents_;
};

}  // namespace ryxtour

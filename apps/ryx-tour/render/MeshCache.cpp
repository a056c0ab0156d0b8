/*
 * Keeps one GPU geometry per mesh address, with a weak_ptr beside it that tells the mesh uploaded
 * from a later one at the same address. Of uploads when the two differ, and ForgetExpired removes
 * entries whose mesh has ended.
 */
#include "render/MeshCache.h"

#include "render/MeshEdges.h"

namespace ryxtour::render {

const Geometry& MeshCache::Of(const std::shared_ptr<const RyxMesh>& mesh) {
  Entry& entry = meshes_[mesh.get()];
  // A new entry, or one whose mesh has ended (lock() gives null) and whose address a
  // new mesh now has.
  if (entry.owner.lock() != mesh) {
    entry.geometry.Free();
    entry.owner = mesh;
    entry.geometry.Upload(mesh->Positions(), mesh->Normals(), mesh->TexCoords(), mesh->Indices(),
                          FeatureEdges(*mesh), mesh->BaseColor().get());
    // The back faces of a closed, outward-facing mesh are hidden by its front ones, so culling
    // them loses nothing.
    entry.geometry.singleSided = mesh->SingleSided() || IsClosedOutward(*mesh);
  }
  return entry.geometry;
}

bool MeshCache::Lacks(const std::shared_ptr<const RyxMesh>& mesh) const {
  const auto it = meshes_.find(mesh.get());
  return it == meshes_.end() || it->second.owner.lock() != mesh;
}

bool MeshCache::AnyExpired() const {
  for (const auto& [key, entry] : meshes_)
    if (entry.owner.expired()) return true;
  return false;
}

void MeshCache::ForgetExpired() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      // Before the erase: Geometry has no destructor that would free its GL objects.
      it->second.geometry.Free();
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void MeshCache::Free() {
  for (auto& [key, entry] : meshes_)
    entry.geometry.Free();
  meshes_.clear();
}

}  // namespace ryxtour::render

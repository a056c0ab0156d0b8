// The meshes a renderer has drawn, held on the GPU for the frames after: uploaded on
// first use, with their feature edges and how their faces are culled, and freed once
// their RyxMesh is gone. Used on the renderer's context only.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "RyxMesh.h"
#include "render/GpuGeometry.h"

namespace ryxtour::render {

class MeshCache {
 public:
  // The geometry of `mesh`, uploaded now when it is not held yet (or when the mesh
  // held at its address has ended and a new one has the address).
  const Geometry& Of(const std::shared_ptr<const RyxMesh>& mesh);
  // Whether Of(mesh) would upload it now.
  bool Lacks(const std::shared_ptr<const RyxMesh>& mesh) const;
  // Whether a mesh held has ended (ForgetExpired would free its geometry).
  bool AnyExpired() const;
  // Frees the geometry of every mesh that has ended.
  void ForgetExpired();
  // Frees every geometry held.
  void Free();
  std::size_t Size() const { return meshes_.size(); }

 private:
  struct Entry {
    std::weak_ptr<const RyxMesh> owner;
    Geometry geometry;
  };
  std::unordered_map<const RyxMesh*, Entry> meshes_;
};

}  // namespace ryxtour::render

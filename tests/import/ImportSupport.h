// What the import tests share: models made in memory, read through the import.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "GlbWriter.h"
#include "import/ModelImport.h"

namespace importtest {

inline ryxtour::ImportedModel Import(const glb::Model& model, bool zUp = false) {
  const std::string bytes = glb::Bytes(model);
  ryxtour::ImportOptions options;
  options.up = zUp ? ryxtour::UpAxis::PlusZ : ryxtour::UpAxis::FromFile;
  return ryxtour::ImportModelMemory(bytes.data(), bytes.size(), "glb", "test.glb", options);
}

// The index of the node at `path`, or -1.
inline int NodeAt(const ryxtour::ImportedModel& model, const std::string& path) {
  for (std::size_t n = 0; n < model.nodes.size(); ++n)
    if (model.PathOf(static_cast<int>(n)) == path) return static_cast<int>(n);
  return -1;
}

// A mesh of one triangle whose three vertices are the point (x, y, z): its sphere is
// that point, radius 0.
inline glb::Mesh PointMesh(const std::string& name, float x, float y, float z) {
  glb::Mesh mesh;
  mesh.name = name;
  mesh.positions = {x, y, z, x, y, z, x, y, z};
  mesh.indices = {0, 1, 2};
  return mesh;
}

// A small triangle near the origin.
inline glb::Mesh Triangle(const std::string& name) {
  glb::Mesh mesh;
  mesh.name = name;
  mesh.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  mesh.indices = {0, 1, 2};
  return mesh;
}

}  // namespace importtest

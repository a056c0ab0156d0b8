// Small glTF 2 binary files (.glb) made in memory, for tests and benchmarks of the
// model import: nodes with names, matrices or translation/rotation/scale, meshes of
// triangles with optional normals, and materials of one colour.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace glb {

struct Mesh {
  std::string name;
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<float> normals;    // x, y, z per vertex, or empty
  std::vector<std::uint32_t> indices;
  int material = -1;
};

struct Node {
  std::string name;  // empty: none in the file
  std::vector<int> children;
  int mesh = -1;
  std::vector<double> matrix;       // 16 values, glTF's column-major order; or empty
  std::vector<double> translation;  // 3 values, or empty
  std::vector<double> rotation;     // quaternion x, y, z, w, or empty
  std::vector<double> scale;        // 3 values, or empty

  Node& Matrix(std::vector<double> m) {
    matrix = std::move(m);
    return *this;
  }
  Node& Trs(std::vector<double> t, std::vector<double> r, std::vector<double> s) {
    translation = std::move(t), rotation = std::move(r), scale = std::move(s);
    return *this;
  }
};

// A node named `name` (empty: unnamed) with `children` and `mesh` (-1: none).
inline Node MakeNode(std::string name, std::vector<int> children = {}, int mesh = -1) {
  Node node;
  node.name = std::move(name);
  node.children = std::move(children);
  node.mesh = mesh;
  return node;
}

struct Material {
  std::array<double, 4> color{1, 1, 1, 1};  // base colour, alpha the opacity
};

struct Model {
  std::vector<int> roots;  // the scene's nodes
  std::vector<Node> nodes;
  std::vector<Mesh> meshes;
  std::vector<Material> materials;
};

// The .glb bytes of `model`.
inline std::string Bytes(const Model& model) {
  using Json = nlohmann::json;
  std::string bin;
  Json views = Json::array(), accessors = Json::array();
  // One buffer view and one accessor per array; returns the accessor's index.
  auto add = [&](const void* data, std::size_t count, std::size_t size, int componentType,
                 const char* type, const std::vector<float>* bounds) {
    while (bin.size() % 4 != 0)
      bin += '\0';
    views.push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", count * size}});
    bin.append(static_cast<const char*>(data), count * size);
    Json accessor = {{"bufferView", views.size() - 1},
                     {"componentType", componentType},
                     {"count", std::string(type) == "VEC3" ? count / 3 : count},
                     {"type", type}};
    if (bounds != nullptr && !bounds->empty()) {
      std::vector<float> lo(bounds->begin(), bounds->begin() + 3), hi = lo;
      for (std::size_t i = 0; i < bounds->size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], (*bounds)[i]);
        hi[i % 3] = std::max(hi[i % 3], (*bounds)[i]);
      }
      accessor["min"] = lo;
      accessor["max"] = hi;
    }
    accessors.push_back(accessor);
    return static_cast<int>(accessors.size() - 1);
  };
  Json meshes = Json::array();
  for (const Mesh& mesh : model.meshes) {
    Json attributes;
    attributes["POSITION"] =
        add(mesh.positions.data(), mesh.positions.size(), 4, 5126, "VEC3", &mesh.positions);
    if (!mesh.normals.empty())
      attributes["NORMAL"] =
          add(mesh.normals.data(), mesh.normals.size(), 4, 5126, "VEC3", nullptr);
    Json primitive = {
        {"attributes", attributes},
        {"indices", add(mesh.indices.data(), mesh.indices.size(), 4, 5125, "SCALAR", nullptr)},
        {"mode", 4}};
    if (mesh.material >= 0) primitive["material"] = mesh.material;
    Json entry = {{"primitives", Json::array({primitive})}};
    if (!mesh.name.empty()) entry["name"] = mesh.name;
    meshes.push_back(entry);
  }
  Json nodes = Json::array();
  for (const Node& node : model.nodes) {
    Json entry = Json::object();
    if (!node.name.empty()) entry["name"] = node.name;
    if (!node.children.empty()) entry["children"] = node.children;
    if (node.mesh >= 0) entry["mesh"] = node.mesh;
    if (!node.matrix.empty()) entry["matrix"] = node.matrix;
    if (!node.translation.empty()) entry["translation"] = node.translation;
    if (!node.rotation.empty()) entry["rotation"] = node.rotation;
    if (!node.scale.empty()) entry["scale"] = node.scale;
    nodes.push_back(entry);
  }
  Json materials = Json::array();
  for (const Material& material : model.materials)
    materials.push_back({{"pbrMetallicRoughness", {{"baseColorFactor", material.color}}}});
  while (bin.size() % 4 != 0)
    bin += '\0';
  Json document = {{"asset", {{"version", "2.0"}}},
                   {"scene", 0},
                   {"scenes", Json::array({{{"nodes", model.roots}}})},
                   {"nodes", nodes},
                   {"buffers", Json::array({{{"byteLength", bin.size()}}})}};
  if (!meshes.empty()) {
    document["meshes"] = meshes;
    document["accessors"] = accessors;
    document["bufferViews"] = views;
  }
  if (!materials.empty()) document["materials"] = materials;
  std::string json = document.dump();
  while (json.size() % 4 != 0)
    json += ' ';

  std::string out;
  auto word = [&out](std::uint32_t value) {
    char bytes[4];
    std::memcpy(bytes, &value, 4);  // glb is little-endian, as the machines we build on
    out.append(bytes, 4);
  };
  const std::uint32_t total = 12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size());
  word(0x46546C67);  // "glTF"
  word(2);
  word(total);
  word(static_cast<std::uint32_t>(json.size()));
  word(0x4E4F534A);  // "JSON"
  out += json;
  if (!bin.empty()) {
    word(static_cast<std::uint32_t>(bin.size()));
    word(0x004E4942);  // "BIN"
    out += bin;
  }
  return out;
}

// A flat grid of `columns` × `rows` squares (two triangles each) in the z = 0 plane,
// `size` wide, with its corner at (x, y): the part of a generated assembly.
inline Mesh Grid(const std::string& name, int columns, int rows, float size, float x, float y) {
  Mesh mesh;
  mesh.name = name;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i) {
      mesh.positions.insert(mesh.positions.end(),
                            {x + size * i / columns, y + size * j / rows, 0.0f});
      mesh.normals.insert(mesh.normals.end(), {0.0f, 0.0f, 1.0f});
    }
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const std::uint32_t a = j * (columns + 1) + i, b = a + 1, c = a + columns + 1, d = c + 1;
      mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
    }
  return mesh;
}

// An assembly of `groups` sub-assemblies of `parts` parts each, every part a grid of
// `trianglesPerPart` triangles (even) of its own mesh: the root, then per group a node
// translated along x, its parts translated along y.
inline Model Assembly(int groups, int parts, int trianglesPerPart) {
  Model model;
  model.materials.push_back(Material{{0.7, 0.6, 0.2, 1}});
  model.nodes.push_back(MakeNode("assembly"));
  model.roots = {0};
  const int columns = trianglesPerPart / 2;
  for (int g = 0; g < groups; ++g) {
    const int group = static_cast<int>(model.nodes.size());
    model.nodes[0].children.push_back(group);
    model.nodes.push_back(MakeNode("group-" + std::to_string(g)).Trs({2.0 * g, 0, 0}, {}, {}));
    for (int p = 0; p < parts; ++p) {
      const int node = static_cast<int>(model.nodes.size());
      model.nodes[group].children.push_back(node);
      const int mesh = static_cast<int>(model.meshes.size());
      model.meshes.push_back(
          Grid("part-" + std::to_string(g) + "-" + std::to_string(p), columns, 1, 1.0f, 0, 0));
      model.meshes.back().material = 0;
      model.nodes.push_back(
          MakeNode("part-" + std::to_string(p), {}, mesh).Trs({0, 1.5 * p, 0}, {}, {}));
    }
  }
  return model;
}

}  // namespace glb

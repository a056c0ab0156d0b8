// A model file as ryx-tour tours it: the node tree of the file with printable names,
// the triangle meshes (host meshes, shared between their instances and between the
// meshes of equal contents, SameMeshes.h) and the
// materials, all in the host's conventions. Made by ImportModelFile (ModelImport.h).
//
// Nodes are numbered in file order: depth first, each node before its children,
// children in the order the file gives them; node 0 is the root.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RyxGraphic.h"
#include "RyxMesh.h"
#include "import/NodeNames.h"
#include "import/UpAxis.h"

namespace ryxtour {

// A model file that cannot be toured; the message says what is wrong (the file is
// named by whoever prints it).
class ModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ModelMaterial {
  std::array<float, 3> diffuse{0.8f, 0.8f, 0.8f};  // 0 to 1
  float opacity = 1;                               // 0 (clear) to 1 (opaque)
  // Its faces are seen from the front only: the file says the material is not
  // two-sided (glTF: not doubleSided, its default). The meshes of the material are
  // then drawn without their back faces.
  bool singleSided = false;
};

struct ModelMesh {
  std::string name;  // as the file gives it ("" when it has none)
  // Never null but in an outline (ImportedModel::outline), where it always is.
  std::shared_ptr<const RyxMesh> mesh;
  int material = -1;                    // index into ImportedModel::materials, -1: none
};

// One instance of a mesh under a node.
struct MeshInstance {
  int mesh = 0;      // index into ImportedModel::meshes
  std::string name;  // unique among the node's instances and child nodes
};

struct ModelNode {
  std::string name;  // unique among its siblings (see NodeNames.h); PathOf gives its path
  int parent = -1;   // -1 for the root
  int depth = 0;     // 0 for the root
  // The nodes that show the same part or sub-assembly (a CAD component used several
  // times) share this number, from 0; -1 when the file shares nothing between nodes.
  int product = -1;
  // The sphere that a tour of this node frames: the node's subtree in the model's
  // (the root's parent's) coordinates, as the host computes it. Flags 0 when the node
  // holds no geometry.
  Ryx3DBoundingSphere sphere;
  // The node's placement in its parent, in the host's convention (row-major, a point p
  // maps to p × M, translation in elements 12 to 14; see MatrixConversion.h); empty for
  // the identity, and in an outline.
  std::vector<double> matrix;
  std::vector<int> children;            // node indices, in file order
  std::vector<MeshInstance> instances;  // the meshes drawn at this node, in file order
  std::int64_t triangles = 0;           // drawn in the node's subtree, instances counted
  bool HoldsGeometry() const { return triangles > 0; }
};

struct ImportedModel {
  std::string file;  // as named by the caller
  std::vector<ModelNode> nodes;
  std::vector<ModelMesh> meshes;
  std::vector<ModelMaterial> materials;
  // What was wrong but could be mended or left out (dropped vertices, recomputed
  // normals, assimp's own warnings), one message per entry, in the order met.
  std::vector<std::string> warnings;
  std::int64_t triangles = 0;  // drawn in the whole model, instances counted
  // The file's up axis, which the root is turned from to the host's +Z (never
  // FromFile), and why that one, in words ("as --up says", "STL files are Z up by
  // convention").
  UpAxis up = UpAxis::PlusY;
  std::string upReason;
  // The tree without what only drawing needs (Outline): every mesh's host mesh is null
  // and every node's matrix empty; names, counts, spheres and warnings are all there.
  bool outline = false;

  // The names of node `n` and the nodes above it, from the root down, joined by
  // kPathSeparator: how a node is printed, selected and named in a scene. Made on
  // demand from the parent links, so that a deep tree holds no path per node.
  std::string PathOf(int n) const {
    std::vector<int> up;
    std::size_t bytes = 0;
    for (int at = n; at >= 0; at = nodes[at].parent) {
      up.push_back(at);
      bytes += nodes[at].name.size() + kPathSeparatorBytes;
    }
    std::string path;
    path.reserve(bytes);
    for (std::size_t k = up.size(); k-- > 0;) {
      path += nodes[up[k]].name;
      if (k > 0) path += kPathSeparator;
    }
    return path;
  }

  // Leaves out what only drawing needs (the host meshes, the nodes' placements), as
  // `list` needs the model: the outline then travels from the reader's child in a
  // fraction of the bytes and memory.
  void Outline() {
    for (ModelMesh& mesh : meshes)
      mesh.mesh = nullptr;
    for (ModelNode& node : nodes)
      std::vector<double>().swap(node.matrix);
    outline = true;
  }

  // Counts each node's triangles (its instances', then its subtree's) and the whole
  // model's, from the meshes; every reader calls it once the tree is complete. A
  // child's number is above its parent's, so one backward pass sums the subtrees.
  void SumTriangles() {
    for (ModelNode& node : nodes)
      for (const MeshInstance& instance : node.instances)
        node.triangles += meshes[instance.mesh].mesh->TriangleCount();
    for (std::size_t i = nodes.size(); i-- > 1;)
      nodes[nodes[i].parent].triangles += nodes[i].triangles;
    triangles = nodes.empty() ? 0 : nodes[0].triangles;
  }
};

}  // namespace ryxtour

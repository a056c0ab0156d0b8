#include "ModelImport.h"

#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <sys/stat.h>
#include <assimp/Importer.hpp>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <unordered_set>
#include <utility>

#include "AssimpMessages.h"
#include "MatrixConversion.h"
#include "MeshConversion.h"
#include "ModelSpheres.h"
#include "NodeNames.h"

namespace ryxtour {
namespace {

// Triangles only, and assimp's own check of what its importer built. Nothing the tour
// does not use is kept (texture coordinates, colours, tangents, bones, animations,
// cameras, lights).
constexpr unsigned int kPostProcessing =
    aiProcess_RemoveComponent | aiProcess_Triangulate | aiProcess_ValidateDataStructure;

// Whether a mesh gives each face vertices of its own (OBJ, STL, …), which joining the
// identical ones shares; formats that index their vertices (glTF) are spared the cost.
bool HasUnsharedVertices(const aiScene& scene) {
  for (unsigned int i = 0; i < scene.mNumMeshes; ++i) {
    const aiMesh* mesh = scene.mMeshes[i];
    if (mesh != nullptr && mesh->mNumFaces > 0 && mesh->mNumVertices >= 3 * mesh->mNumFaces)
      return true;
  }
  return false;
}

void Configure(Assimp::Importer& importer) {
  importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS,
                              aiComponent_TANGENTS_AND_BITANGENTS | aiComponent_COLORS |
                                  aiComponent_TEXCOORDS | aiComponent_BONEWEIGHTS |
                                  aiComponent_ANIMATIONS | aiComponent_TEXTURES |
                                  aiComponent_LIGHTS | aiComponent_CAMERAS);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
}

// What assimp's refusal means, for people.
std::string Refusal(std::string error) {
  while (!error.empty() && (error.back() == '\n' || error.back() == '.' || error.back() == ' '))
    error.pop_back();
  if (error.find("No suitable reader found") != std::string::npos)
    return "not a model that assimp can read: no importer knows its contents (another kind "
           "of file, an unknown format, or a damaged or truncated file)";
  if (error.rfind("Unable to open file", 0) == 0) return "cannot read the file";
  if (error.empty()) return "assimp refuses it without saying why";
  return "assimp refuses it: " + error;
}

// The extension of `path`'s file name (after its last dot), or "".
std::string Extension(const std::string& path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// The file's name without its folder and extension: what an unnamed root is called.
std::string Stem(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

float Unit(float value, float fallback) {
  if (!std::isfinite(value)) return fallback;
  return value < 0 ? 0 : (value > 1 ? 1 : value);
}

// Whether the file's format makes a material that does not say it is two-sided a
// single-sided one (glTF's doubleSided is false unless given, and assimp sets its
// two-sided key only when it is true).
// `format` is the file's extension.
bool SingleSidedUnlessSaid(std::string ext) {
  for (char& c : ext)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "gltf" || ext == "glb";
}

ModelMaterial MaterialOf(const aiMaterial& from, bool singleSidedUnlessSaid) {
  ModelMaterial material;
  int twoSided = 0;
  if (from.Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS)
    material.singleSided = twoSided == 0;
  else
    material.singleSided = singleSidedUnlessSaid;
  aiColor4D color;
  if (from.Get(AI_MATKEY_COLOR_DIFFUSE, color) == AI_SUCCESS ||
      from.Get(AI_MATKEY_BASE_COLOR, color) == AI_SUCCESS) {
    material.diffuse = {Unit(color.r, 0.8f), Unit(color.g, 0.8f), Unit(color.b, 0.8f)};
    material.opacity = Unit(color.a, 1);
  }
  float opacity = 1;
  if (from.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS) material.opacity = Unit(opacity, 1);
  return material;
}

class Builder {
 public:
  Builder(const aiScene& scene, ImportedModel& model, const ImportOptions& options,
          const std::string& format)
      : scene_(scene), model_(model), options_(options), format_(format) {}

  void Build(const std::string& rootName) {
    if (scene_.mRootNode == nullptr) throw ModelError("assimp gives no root node for it");
    const bool singleSided = SingleSidedUnlessSaid(format_);
    for (unsigned int i = 0; i < scene_.mNumMaterials; ++i)
      model_.materials.push_back(scene_.mMaterials[i] != nullptr
                                     ? MaterialOf(*scene_.mMaterials[i], singleSided)
                                     : ModelMaterial());
    Meshes();
    Nodes(rootName);
    Totals();
    ComputeNodeSpheres(model_);
    CheckReach();
  }

 private:
  void Meshes() {
    meshOf_.assign(scene_.mNumMeshes, -1);
    for (unsigned int i = 0; i < scene_.mNumMeshes; ++i) {
      const aiMesh* from = scene_.mMeshes[i];
      if (from == nullptr) continue;
      ModelMesh mesh;
      mesh.name = PrintableName(from->mName.C_Str(), "");
      const std::string what =
          "mesh " + (mesh.name.empty() ? std::to_string(i) : QuotedName(mesh.name));
      RyxMeshSurface surface;
      if (from->mMaterialIndex < model_.materials.size())
        surface.singleSided = model_.materials[from->mMaterialIndex].singleSided;
      mesh.mesh = ConvertMesh(*from, what, model_.warnings, std::move(surface));
      if (mesh.mesh == nullptr) continue;
      if (from->mMaterialIndex < model_.materials.size())
        mesh.material = static_cast<int>(from->mMaterialIndex);
      meshOf_[i] = static_cast<int>(model_.meshes.size());
      model_.meshes.push_back(std::move(mesh));
    }
  }

  // The kept meshes of `node`, as indices into model_.meshes.
  std::vector<int> KeptMeshes(const aiNode& node) const {
    std::vector<int> kept;
    for (unsigned int k = 0; k < node.mNumMeshes; ++k) {
      const unsigned int index = node.mMeshes[k];
      if (index >= scene_.mNumMeshes)
        throw ModelError("node " + QuotedName(PrintableName(node.mName.C_Str(), "")) +
                         " refers to mesh " + std::to_string(index) + " of " +
                         std::to_string(scene_.mNumMeshes));
      if (meshOf_[index] >= 0) kept.push_back(meshOf_[index]);
    }
    return kept;
  }

  std::string NameOf(const aiNode& node, const std::vector<int>& meshes) const {
    const std::string raw = node.mName.C_Str();
    if (!IsUnnamed(raw)) return PrintableName(raw, "node");
    std::vector<std::string> names;
    for (int mesh : meshes)
      names.push_back(PrintableName(model_.meshes[mesh].name, "mesh"));
    const std::string fromMeshes = NameFromMeshes(names);
    return PrintableName(fromMeshes.empty() ? raw : fromMeshes, "node");
  }

  // Depth first on an explicit stack, each node before its children: file order.
  void Nodes(const std::string& rootName) {
    struct Pending {
      const aiNode* node;
      int parent;
      std::string name;
    };
    std::vector<Pending> stack{{scene_.mRootNode, -1, rootName}};
    std::unordered_set<const aiNode*> seen;
    while (!stack.empty()) {
      Pending p = std::move(stack.back());
      stack.pop_back();
      const aiNode& from = *p.node;
      if (!seen.insert(&from).second)
        throw ModelError("its node tree is not a tree: node " + QuotedName(p.name) +
                         " is reached twice");
      const int index = static_cast<int>(model_.nodes.size());
      model_.nodes.emplace_back();
      ModelNode& node = model_.nodes.back();
      node.name = std::move(p.name);
      node.parent = p.parent;
      if (p.parent >= 0) {
        const ModelNode& parent = model_.nodes[p.parent];
        node.depth = parent.depth + 1;
        node.path = parent.path + kPathSeparator + node.name;
        model_.nodes[p.parent].children.push_back(index);
      } else {
        node.path = node.name;
      }
      node.matrix = HostMatrixOf(&from.mTransformation.a1, "node " + QuotedName(node.path));
      if (p.parent < 0 && !options_.zUp) node.matrix = ThenApply(node.matrix, YUpToZUp());

      // Names of the instances and the child nodes, unique among them all.
      const std::vector<int> meshes = KeptMeshes(from);
      std::vector<std::string> names;
      for (int mesh : meshes)
        names.push_back(PrintableName(model_.meshes[mesh].name, "mesh"));
      std::vector<const aiNode*> children;
      for (unsigned int c = 0; c < from.mNumChildren; ++c) {
        if (from.mChildren[c] == nullptr) continue;
        children.push_back(from.mChildren[c]);
        names.push_back(NameOf(*from.mChildren[c], KeptMeshes(*from.mChildren[c])));
      }
      names = UniqueAmongSiblings(names);
      for (std::size_t k = 0; k < meshes.size(); ++k)
        node.instances.push_back(MeshInstance{meshes[k], names[k]});
      for (std::size_t c = children.size(); c-- > 0;)
        stack.push_back(Pending{children[c], index, std::move(names[meshes.size() + c])});
    }
  }

  void Totals() {
    for (ModelNode& node : model_.nodes)
      for (const MeshInstance& instance : node.instances)
        node.triangles += model_.meshes[instance.mesh].mesh->TriangleCount();
    for (std::size_t i = model_.nodes.size(); i-- > 1;)
      model_.nodes[model_.nodes[i].parent].triangles += model_.nodes[i].triangles;
    model_.triangles = model_.nodes[0].triangles;
    if (model_.triangles > 0) return;
    std::string why = scene_.mNumMeshes == 0 ? "it holds no mesh" : "no mesh is drawn by a node";
    if (!model_.warnings.empty()) why = model_.warnings.front();
    throw ModelError("no triangle to tour: " + why);
  }

  void CheckReach() const {
    for (const ModelNode& node : model_.nodes) {
      if (!node.HoldsGeometry()) continue;
      const RyxMathPointf c = node.sphere.GetCenter();
      const double reach = std::sqrt(double{c.x} * c.x + double{c.y} * c.y + double{c.z} * c.z) +
                           node.sphere.GetRadius();
      if (!(reach <= kMaxModelMagnitude)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", reach);
        throw ModelError("node " + QuotedName(node.path) + " reaches " + text +
                         " from the model's origin; a model lies within 1e18 of it, so that "
                         "the camera's distances stay finite");
      }
    }
  }

  const aiScene& scene_;
  ImportedModel& model_;
  const ImportOptions& options_;
  const std::string format_;  // the file's extension, as the format's name
  std::vector<int> meshOf_;  // assimp's mesh index → index into model_.meshes, -1: left out
};

// The import proper, once assimp has been given the file or the bytes: `read` runs
// assimp's reader and returns its scene (owned by `importer`) or null.
template <class Read>
ImportedModel Import(Read read, const std::string& file, const std::string& format,
                     const ImportOptions& options) {
  ImportedModel model;
  model.file = file;
  AssimpMessages messages;
  Assimp::Importer importer;
  Configure(importer);
  const aiScene* scene = nullptr;
  try {
    scene = read(importer);
    if (scene != nullptr && HasUnsharedVertices(*scene))
      scene = importer.ApplyPostProcessing(aiProcess_JoinIdenticalVertices);
  } catch (const std::bad_alloc&) {
    throw;  // not a refusal of the file: the reader's guard says it ran out of memory
  } catch (const std::exception& e) {
    throw ModelError(Refusal(e.what()));
  }
  if (scene == nullptr) throw ModelError(Refusal(importer.GetErrorString()));
  model.warnings = messages.Warnings();
  std::string rootName = scene->mRootNode != nullptr ? scene->mRootNode->mName.C_Str() : "";
  if (IsUnnamed(rootName) || rootName == "ROOT") rootName = Stem(file);
  Builder(*scene, model, options, format).Build(PrintableName(rootName, "model"));
  return model;
}

}  // namespace

ImportedModel ImportModelFile(const std::string& path, const ImportOptions& options) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    throw ModelError(std::string("cannot read the file: ") + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw ModelError("cannot read the file: it is a directory");
  // assimp reads a file whole, by its size: a pipe or a device would hang it or read
  // nothing.
  if (!S_ISREG(info.st_mode))
    throw ModelError("cannot read the file: it is not a regular file (a device or a pipe)");
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    throw ModelError(std::string("cannot read the file: ") + std::strerror(errno));
  }
  if (info.st_size == 0) throw ModelError("the file is empty");
  return Import(
      [&](Assimp::Importer& importer) { return importer.ReadFile(path, kPostProcessing); }, path,
      Extension(path), options);
}

ImportedModel ImportModelMemory(const void* data, std::size_t size, const std::string& hint,
                                const std::string& name, const ImportOptions& options) {
  if (size == 0) throw ModelError("the data is empty");
  return Import(
      [&](Assimp::Importer& importer) {
        return importer.ReadFileFromMemory(data, size, kPostProcessing, hint.c_str());
      },
      name, hint, options);
}

}  // namespace ryxtour

#include "import/ModelImport.h"

#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <sys/stat.h>
#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <unordered_map>
#include <new>
#include <unordered_set>
#include <utility>

#include "import/AssimpMessages.h"
#include "import/CadImport.h"
#include "import/GltfChecks.h"
#include "import/ImportProgress.h"
#include "import/MatrixConversion.h"
#include "import/MeshConversion.h"
#include "import/ModelSpheres.h"
#include "import/NodeNames.h"
#include "import/SameMeshes.h"
#include "import/TextureImages.h"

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
  // Counts after triangulation: a cube of 12 triangles with 36 vertices qualifies, one with 24
  // does not. A single such mesh is enough, because the joining step runs over the whole scene.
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
                                  aiComponent_BONEWEIGHTS | aiComponent_ANIMATIONS |
                                  aiComponent_LIGHTS | aiComponent_CAMERAS);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
}

// What assimp's refusal means, for people. Its text may quote the file: it is
// escaped, one line (ReaderText).
std::string Refusal(const std::string& raw) {
  std::string error = ReaderText(raw);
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
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // name. "parts/rod.v2.obj" ends as "rod.v2".
  std::string name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  // A dot in first place is no extension: ".obj" stays whole instead of becoming empty.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// Limits a value to 0..1: 1.5 gives 1 and -0.2 gives 0. The test for finite values comes first,
// since a NaN fails both comparisons and would pass through unchanged.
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

// The file's own word on its up axis, where assimp passes it on: FBX's UpAxis and
// UpAxisSign metadata. FromFile when it says nothing usable.
UpAxis SaidUpAxis(const aiScene& scene) {
  if (scene.mMetaData == nullptr) return UpAxis::FromFile;
  std::int32_t axis = -1, sign = 1;
  if (!scene.mMetaData->Get("UpAxis", axis)) return UpAxis::FromFile;
  scene.mMetaData->Get("UpAxisSign", sign);
  const bool minus = sign < 0;
  switch (axis) {
    case 0: return minus ? UpAxis::MinusX : UpAxis::PlusX;
    case 1: return minus ? UpAxis::MinusY : UpAxis::PlusY;
    case 2: return minus ? UpAxis::MinusZ : UpAxis::PlusZ;
    default: return UpAxis::FromFile;
  }
}

// The up axis the model is turned from, and why (ImportedModel::upReason).
UpAxis ChooseUpAxis(const aiScene& scene, const std::string& extension,
                    const ImportOptions& options, std::string* why) {
  if (options.up != UpAxis::FromFile) {
    *why = "as --up says";
    return options.up;
  }
  const UpAxis said = SaidUpAxis(scene);
  if (said != UpAxis::FromFile) {
    *why = "as the file's UpAxis says";
    return said;
  }
  return ConventionalUpAxis(extension, why);
}

// assimp's reports while it reads (at its start and end, and per post-processing step),
// shown as the "reading" stage. Set on an importer for the life of the object, which
// takes it back before it ends: the importer never deletes it.
class ReadingProgress : public Assimp::ProgressHandler {
 public:
  ReadingProgress(Assimp::Importer& importer, ImportProgress& line)
      : importer_(importer), line_(line) {
    if (!line_.Shown()) return;
    line_.Stage("reading");
    importer_.SetProgressHandler(this);
  }
  ~ReadingProgress() override {
    if (line_.Shown()) importer_.SetProgressHandler(nullptr);
  }
  ReadingProgress(const ReadingProgress&) = delete;
  ReadingProgress& operator=(const ReadingProgress&) = delete;

  bool Update(float fraction) override {
    line_.Show(fraction);
    return true;  // go on
  }

 private:
  Assimp::Importer& importer_;
  ImportProgress& line_;
};

class Builder {
 public:
  Builder(const aiScene& scene, ImportedModel& model, const std::string& format,
          const std::vector<double>& turn, std::size_t assimpNotes,
          const std::optional<std::string>& folder)
      : scene_(scene),
        model_(model),
        format_(format),
        turn_(turn),
        assimpNotes_(assimpNotes),
        folder_(folder) {}

  // Reads only the meshes' positions (see ConvertMesh): the file's counts are in doubt.
  Builder& DoubtingArrays(bool doubt) {
    arraysInDoubt_ = doubt;
    return *this;
  }

  // Shows the conversion on `line` (its "converting" stage: the meshes, then the nodes).
  Builder& ShowingOn(ImportProgress& line) {
    line_ = &line;
    return *this;
  }

  void Build(const std::string& rootName) {
    if (scene_.mRootNode == nullptr) throw ModelError("assimp gives no root node for it");
    const bool singleSided = SingleSidedUnlessSaid(format_);
    for (unsigned int i = 0; i < scene_.mNumMaterials; ++i)
      model_.materials.push_back(scene_.mMaterials[i] != nullptr
                                     ? MaterialOf(*scene_.mMaterials[i], singleSided)
                                     : ModelMaterial());
    if (line_ != nullptr) line_->Stage("converting");
    Meshes();
    MarkGeometry();
    Nodes(rootName);
    Totals();
    ComputeNodeSpheres(model_);
    CheckModelReach(model_);
  }

 private:
  void Meshes() {
    meshOf_.assign(scene_.mNumMeshes, -1);
    for (unsigned int i = 0; i < scene_.mNumMeshes; ++i) {
      MeshesConverted(i);
      const aiMesh* from = scene_.mMeshes[i];
      if (from == nullptr) continue;
      ModelMesh mesh;
      mesh.name = PrintableName(from->mName.C_Str(), "");
      const std::string what =
          "mesh " + (mesh.name.empty() ? std::to_string(i) : QuotedName(mesh.name));
      RyxMeshSurface surface;
      if (from->mMaterialIndex < model_.materials.size()) {
        surface.singleSided = model_.materials[from->mMaterialIndex].singleSided;
        if (from->mTextureCoords[0] != nullptr) surface.baseColor = BaseColor(from->mMaterialIndex);
      }
      mesh.mesh = ConvertMesh(*from, what, model_.warnings, std::move(surface), arraysInDoubt_);
      if (mesh.mesh == nullptr) continue;
      mesh.mesh = sameMeshes_.Shared(std::move(mesh.mesh));
      if (from->mMaterialIndex < model_.materials.size())
        mesh.material = static_cast<int>(from->mMaterialIndex);
      meshOf_[i] = static_cast<int>(model_.meshes.size());
      model_.meshes.push_back(std::move(mesh));
    }
  }

  // The base-colour texture of material `index`: an image embedded in the file ("*0",
  // or an embedded texture's name) or one beside it; null when the material has none
  // or it cannot be read (a warning then says why, once per image).
  std::shared_ptr<const RyxTexture> BaseColor(unsigned int index) {
    const aiMaterial* material = scene_.mMaterials[index];
    aiString path;
    if (material == nullptr || (material->GetTexture(aiTextureType_BASE_COLOR, 0, &path) !=
                                    AI_SUCCESS &&
                                material->GetTexture(aiTextureType_DIFFUSE, 0, &path) !=
                                    AI_SUCCESS))
      return nullptr;
    const std::string uri = path.C_Str();
    const auto known = textures_.find(uri);
    if (known != textures_.end()) return known->second;
    std::string error;
    std::shared_ptr<const RyxTexture> texture;
    if (const aiTexture* embedded = scene_.GetEmbeddedTexture(path.C_Str())) {
      texture = Embedded(*embedded, &error);
    } else if (folder_.has_value()) {
      texture = ReadImageBeside(*folder_, uri, &error);
    } else {
      error = "the model was not read from a file, so nothing beside it is read";
    }
    if (texture == nullptr)
      model_.warnings.push_back("texture " + QuotedName(PrintableName(uri, "")) +
                                " is left out (the surfaces show their colour): " + error);
    textures_.emplace(uri, texture);
    return texture;
  }

  static std::shared_ptr<const RyxTexture> Embedded(const aiTexture& t, std::string* error) {
    if (t.pcData == nullptr) {
      *error = "the file holds no data for it";
      return nullptr;
    }
    if (t.mHeight == 0)  // a compressed image (PNG, JPEG, ...) of mWidth bytes
      return DecodeImage(reinterpret_cast<const unsigned char*>(t.pcData), t.mWidth, error);
    if (t.mWidth > static_cast<unsigned int>(kMaxTextureSide) ||
        t.mHeight > static_cast<unsigned int>(kMaxTextureSide)) {
      *error = "the image is larger than " + std::to_string(kMaxTextureSide) + " per side";
      return nullptr;
    }
    auto texture = std::make_shared<RyxTexture>();
    texture->width = static_cast<int>(t.mWidth);
    texture->height = static_cast<int>(t.mHeight);
    texture->rgba.resize(std::size_t{4} * t.mWidth * t.mHeight);
    for (std::size_t i = 0; i < std::size_t{t.mWidth} * t.mHeight; ++i) {
      const aiTexel& texel = t.pcData[i];
      texture->rgba[4 * i] = texel.r;
      texture->rgba[4 * i + 1] = texel.g;
      texture->rgba[4 * i + 2] = texel.b;
      texture->rgba[4 * i + 3] = texel.a;
    }
    return texture;
  }

  // The kept meshes of `node`, as indices into model_.meshes.
  std::vector<int> KeptMeshes(const aiNode& node) const {
    std::vector<int> kept;
    for (unsigned int k = 0; k < node.mNumMeshes; ++k) {
      const unsigned int index = node.mMeshes[k];
      // Checked before meshOf_ is read, which has exactly mNumMeshes entries.
      if (index >= scene_.mNumMeshes)
        throw ModelError("node " + QuotedName(PrintableName(node.mName.C_Str(), "")) +
                         " refers to mesh " + std::to_string(index) + " of " +
                         std::to_string(scene_.mNumMeshes));
      // A left-out mesh is skipped without a word; its node stays in the tree with fewer
      // instances.
      if (meshOf_[index] >= 0) kept.push_back(meshOf_[index]);
    }
    return kept;
  }

  // Prefers the file's own name, then one made from the kept meshes, then the raw name again. So
  // "nodes[4]" without meshes keeps that name, and an empty one becomes "node".
  std::string NameOf(const aiNode& node, const std::vector<int>& meshes) const {
    const std::string raw = node.mName.C_Str();
    if (!IsUnnamed(raw)) return PrintableName(raw, "node");
    std::vector<std::string> names;
    for (int mesh : meshes)
      names.push_back(PrintableName(model_.meshes[mesh].name, "mesh"));
    const std::string fromMeshes = NameFromMeshes(names);
    return PrintableName(fromMeshes.empty() ? raw : fromMeshes, "node");
  }

  // The nodes whose subtree draws a kept mesh: those that place geometry. Children
  // after their parents in `order`, so the reverse walk sees every child first. A node
  // reached twice is visited once here; Nodes() refuses such a tree.
  void MarkGeometry() {
    std::vector<const aiNode*> order, stack{scene_.mRootNode};
    std::unordered_set<const aiNode*> seen;
    while (!stack.empty()) {
      const aiNode* node = stack.back();
      stack.pop_back();
      if (!seen.insert(node).second) continue;
      order.push_back(node);
      for (unsigned int c = 0; c < node->mNumChildren; ++c)
        if (node->mChildren[c] != nullptr) stack.push_back(node->mChildren[c]);
    }
    for (std::size_t i = order.size(); i-- > 0;) {
      const aiNode& node = *order[i];
      bool places = !KeptMeshes(node).empty();
      for (unsigned int c = 0; c < node.mNumChildren && !places; ++c)
        places = placing_.count(node.mChildren[c]) != 0;
      if (places) placing_.insert(&node);
    }
    nodeCount_ = order.size();
  }

  // Shows that `done` of the meshes (the first half of the conversion) or of the nodes
  // (the second) are converted.
  void MeshesConverted(std::size_t done) const {
    if (line_ != nullptr) line_->Show(0.5 * static_cast<double>(done) / scene_.mNumMeshes);
  }
  void NodesConverted(std::size_t done) const {
    if (line_ != nullptr)
      line_->Show(0.5 + 0.5 * static_cast<double>(done) / static_cast<double>(nodeCount_ + 1));
  }

  bool PlacesGeometry(const aiNode* node) const { return placing_.count(node) != 0; }

  // Depth first on an explicit stack, each node before its children: file order.
  //
  // A node that draws meshes of its own and has children that place geometry too (or
  // that is the root) hands its meshes to a child node of its own, named after it and
  // placed where it is, before its other children: so those meshes are an element
  // wherever the node's children are (the body of a vehicle whose wheels are child
  // nodes), and the element in focus is never the model's top-level bag, which a
  // highlighted tour ghosts with everything below it.
  void Nodes(const std::string& rootName) {
    struct Pending {
      const aiNode* node;
      int parent;
      std::string name;
      bool ownMeshes;  // the child that holds `node`'s own meshes
    };
    std::vector<Pending> stack{{scene_.mRootNode, -1, rootName, false}};
    std::unordered_set<const aiNode*> seen;
    while (!stack.empty()) {
      Pending p = std::move(stack.back());
      stack.pop_back();
      const aiNode& from = *p.node;
      if (!p.ownMeshes && !seen.insert(&from).second)
        throw ModelError("its node tree is not a tree: node " + QuotedName(p.name) +
                         " is reached twice");
      // The node's path, for a message only: none is kept per node.
      const auto path = [&] {
        return p.parent >= 0 ? model_.PathOf(p.parent) + kPathSeparator + p.name : p.name;
      };
      std::vector<double> matrix;
      if (!p.ownMeshes) {
        try {
          matrix = HostMatrixOf(&from.mTransformation.a1,
                                [&] { return "node " + QuotedName(path()); });
        } catch (const ModelError& e) {
          // Only a node that places geometry needs a placement the host can apply; a
          // light's or a camera's is not drawn.
          if (p.parent < 0 || PlacesGeometry(&from)) throw;
          model_.warnings.push_back(std::string(e.what()) +
                                    "; it places no geometry (a camera, a light or an empty "
                                    "node), so it is left out");
          continue;
        }
        if (p.parent < 0) matrix = ThenApply(matrix, turn_);
      }
      const int index = static_cast<int>(model_.nodes.size());
      NodesConverted(model_.nodes.size());
      model_.nodes.emplace_back();
      ModelNode& node = model_.nodes.back();
      node.name = std::move(p.name);
      node.parent = p.parent;
      node.matrix = std::move(matrix);
      if (p.parent >= 0) {
        node.depth = model_.nodes[p.parent].depth + 1;
        model_.nodes[p.parent].children.push_back(index);
      }

      // Names of the instances and the child nodes, unique among them all.
      const std::vector<int> meshes = KeptMeshes(from);
      std::vector<std::string> names;
      std::vector<const aiNode*> children;
      if (!p.ownMeshes)
        for (unsigned int c = 0; c < from.mNumChildren; ++c)
          if (from.mChildren[c] != nullptr) children.push_back(from.mChildren[c]);
      bool handsOver = false;
      if (!p.ownMeshes && !meshes.empty()) {
        handsOver = p.parent < 0;
        for (const aiNode* child : children)
          handsOver = handsOver || PlacesGeometry(child);
      }
      if (handsOver) {
        names.push_back(node.name);
      } else {
        for (int mesh : meshes)
          names.push_back(PrintableName(model_.meshes[mesh].name, "mesh"));
      }
      for (const aiNode* child : children)
        names.push_back(NameOf(*child, KeptMeshes(*child)));
      names = UniqueAmongSiblings(names);
      const std::size_t first = handsOver ? 1 : meshes.size();
      if (!handsOver)
        for (std::size_t k = 0; k < meshes.size(); ++k)
          node.instances.push_back(MeshInstance{meshes[k], names[k]});
      for (std::size_t c = children.size(); c-- > 0;)
        stack.push_back(Pending{children[c], index, std::move(names[first + c]), false});
      if (handsOver) stack.push_back(Pending{&from, index, std::move(names[0]), true});
    }
  }

  void Totals() {
    model_.SumTriangles();
    if (model_.triangles > 0) return;
    throw ModelError("no triangle to tour: " + WhyNoTriangle());
  }

  // The reason first, then what assimp noted while reading, which may help but is
  // seldom the cause.
  std::string WhyNoTriangle() const {
    std::uint64_t triangles = 0, others = 0;
    for (unsigned int i = 0; i < scene_.mNumMeshes; ++i) {
      const aiMesh* mesh = scene_.mMeshes[i];
      if (mesh == nullptr) continue;
      for (unsigned int f = 0; f < mesh->mNumFaces; ++f)
        ++(mesh->mFaces[f].mNumIndices == 3 ? triangles : others);
    }
    std::string why;
    if (scene_.mNumMeshes == 0)
      why = "it holds no mesh";
    else if (triangles == 0 && others > 0)
      why = "it holds lines or points only, which a tour does not draw";
    else if (model_.warnings.size() > assimpNotes_)
      why = model_.warnings[assimpNotes_];  // what the mesh conversion left out, and why
    else if (!model_.meshes.empty())
      why = "no mesh is drawn by a node";
    else
      why = "its meshes hold no triangle";
    constexpr std::size_t kNotes = 3;
    std::string notes;
    for (std::size_t k = 0; k < std::min(assimpNotes_, kNotes); ++k)
      notes += (k == 0 ? "" : "; ") + model_.warnings[k];
    if (assimpNotes_ > kNotes) notes += "; …";
    return notes.empty() ? why : why + " (assimp notes: " + notes + ")";
  }

  const aiScene& scene_;
  ImportedModel& model_;
  const std::string format_;         // the file's extension, as the format's name
  const std::vector<double>& turn_;  // the root's turn to Z up (empty: none)
  std::size_t assimpNotes_;          // the first warnings of model_ are assimp's, this many
  bool arraysInDoubt_ = false;
  ImportProgress* line_ = nullptr;  // not owned; null: nothing shown
  std::size_t nodeCount_ = 0;       // assimp's nodes, once MarkGeometry has counted them
  // The model's folder (with its final "/", "" for the current one), where the images
  // it names are read; none for a model read from memory.
  const std::optional<std::string> folder_;
  // The textures read, by the name the materials give (null: could not be read).
  std::unordered_map<std::string, std::shared_ptr<const RyxTexture>> textures_;
  std::vector<int> meshOf_;  // assimp's mesh index → index into model_.meshes, -1: left out
  SameMeshes sameMeshes_;
  std::unordered_set<const aiNode*> placing_;  // the nodes that place geometry
};

// The import proper, once assimp has been given the file or the bytes: `read` runs
// assimp's reader and returns its scene (owned by `importer`) or null.
template <class Read>
ImportedModel Import(Read read, const std::string& file, const std::string& format,
                     const ImportOptions& options, const GltfChecks& checks,
                     const std::optional<std::string>& folder) {
  ImportedModel model;
  model.file = file;
  AssimpMessages messages;
  ImportProgress line(file, options.progressFd);
  Assimp::Importer importer;
  Configure(importer);
  const aiScene* scene = nullptr;
  try {
    const ReadingProgress reading(importer, line);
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
  if (checks.arraysInDoubt)
    model.warnings.push_back(checks.doubt +
                             ": the file's normals are recomputed from the triangles and its "
                             "texture coordinates left out");
  std::string rootName = scene->mRootNode != nullptr ? scene->mRootNode->mName.C_Str() : "";
  if (IsUnnamed(rootName) || rootName == "ROOT") rootName = Stem(file);
  model.up = ChooseUpAxis(*scene, format, options, &model.upReason);
  const std::vector<double> turn = TurnToZUp(model.up);
  Builder(*scene, model, format, turn, model.warnings.size(), folder)
      .DoubtingArrays(checks.arraysInDoubt)
      .ShowingOn(line)
      .Build(PrintableName(rootName, "model"));
  return model;
}

}  // namespace

bool IsModelFileName(const std::string& path) {
  std::string extension = Extension(path);
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension.empty() || extension == "json") return false;
  for (const char* cad : {"step", "stp", "iges", "igs", "brep"})
    if (extension == cad) return true;
  return Assimp::Importer().IsExtensionSupported("." + extension);
}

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
  const CadFormat cad = CadFormatOf(path);
  if (cad != CadFormat::None) return ImportCadFile(path, cad, options);
  const GltfChecks checks = CheckGltfFile(path);
  return Import(
      [&](Assimp::Importer& importer) { return importer.ReadFile(path, kPostProcessing); }, path,
      Extension(path), options, checks, path.substr(0, path.find_last_of('/') + 1));
}

ImportedModel ImportModelMemory(const void* data, std::size_t size, const std::string& hint,
                                const std::string& name, const ImportOptions& options) {
  if (size == 0) throw ModelError("the data is empty");
  const GltfChecks checks = CheckGltfMemory(static_cast<const char*>(data), size, hint);
  return Import(
      [&](Assimp::Importer& importer) {
        return importer.ReadFileFromMemory(data, size, kPostProcessing, hint.c_str());
      },
      name, hint, options, checks, std::nullopt);
}

}  // namespace ryxtour

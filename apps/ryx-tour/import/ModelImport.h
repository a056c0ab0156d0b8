// Reading model files through assimp into an ImportedModel (ImportedModel.h).
//
// Every format assimp reads is accepted (glTF 2 .gltf/.glb, OBJ, STL, PLY, COLLADA,
// FBX, 3MF, IFC, …); this code parses nothing itself. What the import does on top:
// - a file that cannot be read, is empty, is a directory, or that assimp refuses is
//   refused (ModelError) with what is wrong;
// - meshes are checked and mended (MeshConversion.h): only finite triangles reach the
//   host, bad normals are recomputed; a model left with no triangle at all is refused;
// - node transforms are brought to the host's convention and the model turned from the
//   file's up axis to Z up (UpAxis.h, MatrixConversion.h); a transform that is not
//   finite or not affine is refused where it places geometry, and its node left out
//   with a warning otherwise (a camera's or a light's);
// - a node's own meshes become a child node of their own when the node also has
//   children that place geometry, or is the root (ModelImport.cpp says why);
// - nodes and mesh instances get printable names, unique among siblings (NodeNames.h);
// - every node's sphere is computed as the host computes it (ModelSpheres.h); a model
//   whose spheres reach beyond kMaxModelMagnitude is refused, so that the camera's
//   distances stay finite.
// Nothing half-made is returned: either the whole model or a ModelError.
#pragma once

#include <cstddef>
#include <string>

#include "import/ImportedModel.h"
#include "import/UpAxis.h"

namespace ryxtour {

// The farthest a node's sphere may reach from the model's origin (centre distance
// plus radius), in the file's units: the bound that scenario files put on coordinates.
constexpr double kMaxModelMagnitude = 1e18;

struct ImportOptions {
  // The file's up axis, as the user names it; FromFile: the one the file says, or its
  // format's (UpAxis.h).
  UpAxis up = UpAxis::FromFile;
  // STEP, IGES and BREP (CadImport.h): the tessellation's largest distance between a
  // triangle and its surface, in the file's units (0: 0.1 % of the diagonal of the
  // model's bounding box), and its largest angle between neighbouring triangles, in
  // radians (0: 20°).
  double linearDeflection = 0;
  double angularDeflection = 0;
  // Where the progress line of the import goes while the file is read and converted
  // (meshed, for a CAD file): a terminal, where it is rewritten in place and wiped at
  // the end (ImportProgress.h); -1: nowhere. Not owned.
  int progressFd = -1;
};

// Whether `path`'s extension names a format that ryx-tour reads as a model (any that
// assimp reads, and STEP, IGES and BREP): what a message suggests for a file given to
// the wrong command.
bool IsModelFileName(const std::string& path);

// Reads the model file at `path`. Throws ModelError, whose message does not name the
// file, when it cannot be toured.
ImportedModel ImportModelFile(const std::string& path, const ImportOptions& options = {});

// Reads a model from `size` bytes at `data`; `hint` is the file extension that tells
// the format ("glb", "obj", …) and `name` what ImportedModel::file and an unnamed root
// are called. A format that refers to other files (a .gltf with a .bin) cannot be read
// this way.
ImportedModel ImportModelMemory(const void* data, std::size_t size, const std::string& hint,
                                const std::string& name, const ImportOptions& options = {});

}  // namespace ryxtour

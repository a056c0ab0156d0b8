// libFuzzer target: any bytes as a model file, read in this process (no reader child:
// a fault of our own conversion is the sanitizers' to see). The first byte chooses the
// format assimp is told (glTF binary, STL), or the form in which the
// reader's child hands a model back (ModelTransfer.h), whose reader must refuse any
// bytes that are not a model it wrote. The rest is the file. The import accepts the
// bytes or refuses them with a ModelError; an accepted model must hold what the rest
// of ryx-tour relies on. A crash, a sanitizer report, a hang (-timeout) or a broken
// rule here is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "import/ImportedModel.h"
#include "import/ModelImport.h"
#include "import/ModelTransfer.h"

namespace {

// The formats fuzzed: the ones whose assimp readers survive damaged files well enough
// that a minute's run finds our faults, not theirs. The others fail inside assimp
// within that minute (OBJ writes through a wild pointer, PLY hangs on an unfinished
// header, OFF allocates whatever its header counts, COLLADA and FBX crash): the reader's
// child is what contains those. glTF binary files carry the JSON that GltfChecks reads.
const char* const kHints[] = {"glb", "stl"};
constexpr std::size_t kFormats = sizeof kHints / sizeof kHints[0];

// assimp's glTF reader reads past the end of a JSON chunk that does not parse (seen:
// strncmp one byte past a 66-byte buffer): in ryx-tour the reader's child contains that,
// here it would be assimp's finding, not ours. So a glTF binary file is fuzzed only with
// its magic and a JSON chunk that parses; what we do with the document is still fuzzed.
bool GlbWithJson(const char* data, std::size_t size) {
  constexpr std::size_t kChunk = 20;  // file header (12 bytes) and the chunk's (8)
  if (size < kChunk || std::string(data, 4) != "glTF") return false;
  const auto* b = reinterpret_cast<const unsigned char*>(data + 12);
  const std::size_t length = std::size_t{b[0]} | std::size_t{b[1]} << 8 |
                             std::size_t{b[2]} << 16 | std::size_t{b[3]} << 24;
  if (length > size - kChunk) return false;
  return nlohmann::json::accept(data + kChunk, data + kChunk + length);
}

// What every consumer of an ImportedModel takes for granted.
void Check(const ryxtour::ImportedModel& model) {
  if (model.nodes.empty() || model.nodes[0].parent != -1 || model.triangles <= 0) std::abort();
  const int meshes = static_cast<int>(model.meshes.size());
  std::int64_t drawn = 0;
  for (std::size_t n = 0; n < model.nodes.size(); ++n) {
    const ryxtour::ModelNode& node = model.nodes[n];
    if (n > 0 && (node.parent < 0 || static_cast<std::size_t>(node.parent) >= n)) std::abort();
    if (node.name.empty() || node.name.find('\n') != std::string::npos) std::abort();
    if (!node.matrix.empty() && node.matrix.size() != 16) std::abort();
    for (double m : node.matrix)
      if (!std::isfinite(m)) std::abort();
    for (const ryxtour::MeshInstance& instance : node.instances) {
      if (instance.mesh < 0 || instance.mesh >= meshes) std::abort();
      drawn += model.meshes[instance.mesh].mesh->TriangleCount();
    }
  }
  if (drawn != model.triangles) std::abort();
  for (const ryxtour::ModelMesh& mesh : model.meshes) {
    if (mesh.mesh == nullptr) std::abort();
    for (float p : mesh.mesh->Positions())
      if (!std::isfinite(p)) std::abort();
  }
  for (const std::string& warning : model.warnings)
    if (warning.find('\n') != std::string::npos || warning.find('\x1b') != std::string::npos)
      std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t choice = data[0] % (kFormats + 1);
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  try {
    if (choice == kFormats) {
      Check(ryxtour::ReadModel(bytes, size - 1));
    } else {
      if (std::string(kHints[choice]) == "glb" && !GlbWithJson(bytes, size - 1)) return 0;
      Check(ryxtour::ImportModelMemory(bytes, size - 1, kHints[choice], "fuzz"));
    }
  } catch (const ryxtour::ModelError& e) {
    const std::string what = e.what();
    if (what.empty() || what.find('\n') != std::string::npos ||
        what.find('\x1b') != std::string::npos)
      std::abort();
  }
  return 0;
}

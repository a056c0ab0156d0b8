#include "import/SameMeshes.h"

#include <cstring>
#include <utility>
#include <vector>

namespace ryxtour {
namespace {

// FNV-1a over an array's length and its bytes, taken 8 at a time (the last word filled
// with zeros): equal arrays always hash alike, and a large mesh is hashed quickly.
template <class T>
void Mix(std::uint64_t& hash, const std::vector<T>& values) {
  constexpr std::uint64_t kPrime = 1099511628211ull;
  hash = (hash ^ values.size()) * kPrime;
  const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
  const std::size_t size = values.size() * sizeof(T);
  for (std::size_t at = 0; at < size; at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + at, size - at < 8 ? size - at : 8);
    hash = (hash ^ word) * kPrime;
  }
}

std::uint64_t ContentsHash(const RyxMesh& mesh) {
  std::uint64_t hash = 14695981039346656037ull;
  Mix(hash, mesh.Positions());
  Mix(hash, mesh.Normals());
  Mix(hash, mesh.Indices());
  Mix(hash, mesh.TexCoords());
  return hash ^ (mesh.SingleSided() ? 1 : 0);
}

// Equal bit for bit: a -0 is not a 0, a NaN equals the same NaN.
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameContents(const RyxMesh& a, const RyxMesh& b) {
  return a.SingleSided() == b.SingleSided() && a.BaseColor() == b.BaseColor() &&
         SameBits(a.Positions(), b.Positions()) && SameBits(a.Normals(), b.Normals()) &&
         SameBits(a.Indices(), b.Indices()) && SameBits(a.TexCoords(), b.TexCoords());
}

}  // namespace

std::shared_ptr<const RyxMesh> SameMeshes::Shared(std::shared_ptr<const RyxMesh> mesh) {
  if (mesh == nullptr) return mesh;
  const std::uint64_t hash = ContentsHash(*mesh);
  const auto [first, last] = byContents_.equal_range(hash);
  for (auto it = first; it != last; ++it)
    if (SameContents(*it->second, *mesh)) return it->second;
  byContents_.emplace(hash, mesh);
  return mesh;
}

}  // namespace ryxtour

/*
 * Keeps each rep's variable-sized data in tables shared by the whole scenario, with the rep
 * holding only offsets, indices and counts into them. The writers append at a table's end and
 * record in the rep where the entry starts; the readers follow that record back, giving a default
 * where the rep has none. Views, pointers and references handed out point into the tables, so
 * growing a table can invalidate them.
 */
#include "scenario/Scenario.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace ryxtour {
namespace {

// Where the next entry of a table goes, or std::length_error when the table has the
// most that 32 bits count.
std::uint32_t NextOffset(std::size_t size, std::size_t adding, const char* table) {
  // Checked before the caller appends, so a refused entry leaves both the table and the rep's
  // offset as they were.
  if (size + adding > kMostTableEntries)
    throw std::length_error(std::string("too many reps for the scenario's table of ") + table);
  return static_cast<std::uint32_t>(size);
}

// Whether `values` is a translation: every element but 12 to 14 the identity's, +0
// and 1 to the bit (-0 is kept as written).
bool IsTranslation(const double* values) {
  for (int i = 0; i < 16; ++i) {
    if (i >= 12 && i <= 14) continue;
    const double v = values[i];
    // Indices 0, 5, 10 and 15 are the diagonal. A -0 elsewhere counts as a difference because
    // Matrix would rebuild it as +0; a NaN fails either test, so all 16 values are kept.
    if (i % 5 == 0 ? v != 1 : (v != 0 || std::signbit(v))) return false;
  }
  return true;
}

}  // namespace

std::string_view Scenario::OwnName(int rep) const {
  const RepDef& def = reps[static_cast<std::size_t>(rep)];
  return std::string_view(names).substr(def.nameAt, def.nameBytes);
}

const RepDetails& Scenario::Details(int rep) const {
  // Static, so the returned reference outlives the call; the reps without a record share it.
  static const RepDetails kDefaults;
  const int at = reps[static_cast<std::size_t>(rep)].details;
  return at < 0 ? kDefaults : details[static_cast<std::size_t>(at)];
}

const MaterialDef* Scenario::Material(int rep) const {
  const int at = reps[static_cast<std::size_t>(rep)].material;
  return at < 0 ? nullptr : &materials[static_cast<std::size_t>(at)];
}

const std::shared_ptr<const RyxMesh>& Scenario::Mesh(int rep) const {
  static const std::shared_ptr<const RyxMesh> kNone;
  const int at = reps[static_cast<std::size_t>(rep)].mesh;
  return at < 0 ? kNone : meshes[static_cast<std::size_t>(at)];
}

std::array<double, 16> Scenario::Matrix(int rep) const {
  const RepDef& def = reps[static_cast<std::size_t>(rep)];
  std::array<double, 16> m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (def.matrixValues == 16) {
    for (std::size_t i = 0; i < 16; ++i)
      m[i] = placements[def.matrix + i];
  } else if (def.matrixValues == 3) {
    // A kept (5, 0, 2) goes back to elements 12, 13 and 14 of the identity.
    for (std::size_t i = 0; i < 3; ++i)
      m[12 + i] = placements[def.matrix + i];
  }
  return m;
}

ChildList Scenario::Children(int rep) const {
  const RepDef& def = reps[static_cast<std::size_t>(rep)];
  return ChildList(childLists.data() + def.childrenAt, def.childCount);
}

void Scenario::SetOwnName(RepDef& rep, std::string_view name) {
  rep.nameAt = NextOffset(names.size(), name.size(), "names");
  rep.nameBytes = static_cast<std::uint32_t>(name.size());
  names.append(name);
}

RepDetails& Scenario::OwnDetails(RepDef& rep) {
  // An index already set is returned as it is, even if other reps share that record, and writes
  // then reach them too.
  if (rep.details < 0) {
    rep.details = static_cast<int>(NextOffset(details.size(), 1, "details"));
    details.emplace_back();
  }
  return details[static_cast<std::size_t>(rep.details)];
}

std::size_t Scenario::KeptMatrixValues(const double* values) {
  return IsTranslation(values) ? 3 : 16;
}

void Scenario::SetMatrix(RepDef& rep, const double* values) {
  const std::size_t count = KeptMatrixValues(values);
  const bool translation = count == 3;
  rep.matrix = NextOffset(placements.size(), count, "matrices");
  rep.matrixValues = static_cast<std::uint8_t>(count);
  placements.insert(placements.end(), values + (translation ? 12 : 0),
                    values + (translation ? 15 : 16));
}

void Scenario::SetChildCount(RepDef& rep, std::size_t count) {
  rep.childrenAt = NextOffset(childLists.size(), count, "children");
  rep.childCount = static_cast<std::uint32_t>(count);
  // With 5 entries present and a count of 3, childrenAt is 5 and slots 5 to 7 start as -1.
  childLists.resize(childLists.size() + count, -1);
}

}  // namespace ryxtour

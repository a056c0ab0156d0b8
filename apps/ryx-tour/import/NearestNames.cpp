/*
 * Finds the known names closest to a mistyped one: NearestNames measures each known name with
 * EditDistance and keeps those that tie at the lowest distance within a limit.
 */
#include "import/NearestNames.h"

#include <algorithm>
#include <cctype>

namespace ryxtour {

std::size_t EditDistance(const std::string& a, const std::string& b) {
  // One row of the table at a time: row[j] is the distance between a's first i bytes
  // and b's first j.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j)
    row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The old row[j] belongs to a's first i - 1 bytes. It must be saved before the overwrite,
      // since the next column needs it as its diagonal.
      const std::size_t above = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::vector<std::string> NearestNames(const std::string& wanted,
                                      const std::vector<std::string>& known, std::size_t most) {
  // Starting best at the limit drops distant names with no separate test: 3 bytes allow 2 edits,
  // 10 bytes allow 5.
  const std::size_t slip = std::max<std::size_t>(2, wanted.size() / 2);
  std::size_t best = slip;
  std::vector<std::string> nearest;
  for (const std::string& name : known) {
    const std::size_t d = EditDistance(wanted, name);
    if (d > best) continue;
    if (d < best) {
      best = d;
      nearest.clear();
    }
    if (nearest.size() < most && std::find(nearest.begin(), nearest.end(), name) == nearest.end())
      nearest.push_back(name);
  }
  return nearest;
}

}  // namespace ryxtour

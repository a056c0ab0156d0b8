// Suggestions for a name that names nothing: the known names nearest to it by edit
// distance, for "did you mean" in messages (a --select pattern, an unknown option).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ryxtour {

// The Levenshtein distance between `a` and `b` (insertions, deletions and
// substitutions of one byte each), letters compared without case.
std::size_t EditDistance(const std::string& a, const std::string& b);

// The names of `known` nearest to `wanted`, each once, in the order of `known`: those at
// the smallest distance found, at most `most` of them, and none when even that distance
// is more than a typing slip (more than half of `wanted`'s length, and more than 2).
std::vector<std::string> NearestNames(const std::string& wanted,
                                      const std::vector<std::string>& known,
                                      std::size_t most = 3);

}  // namespace ryxtour

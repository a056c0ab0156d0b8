// The web player's page template, as the build bundled it from web/ (web/build.mjs):
// the player and three.js inline, "@RYX_TOUR_TITLE@" and "@RYX_TOUR_DATA@" standing
// for the title and the tour's .glb in base64. Null (size 0) when the build had no
// Node.js to bundle it.
#pragma once

#include <cstddef>

namespace ryxtour {

const char* PlayerPageData(std::size_t* size);

}  // namespace ryxtour

// The web page of an exported tour: the player (web/, bundled with three.js at build
// time) with the tour's .glb inline as base64, one file that needs nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ryxtour {

// False when this ryx-tour was built without the web player (no Node.js at build time).
bool HasTourPage();

// The page for the .glb `glb`, titled `title` (HTML-escaped here).
std::string TourPage(const std::vector<std::uint8_t>& glb, const std::string& title);

}  // namespace ryxtour

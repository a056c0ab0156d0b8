// The seven standard views of the standard-views tour, in the scene's axes with +z
// the vertical, numbered 0 to 6 and always visited in that order.
#pragma once

class Ryx3DViewpoint;

// How many standard views there are: indices 0 to 6.
constexpr int kStandardViewCount = 7;

// Turns `viewpoint` to standard view `index` in one modification, setting its sight
// and up directions and nothing else. 0 isometric (from the +x, +y, +z side), 1
// straight down, 2 along -x, 3 along +y, 4 along +x, 5 straight up, 6 along -y; any
// other index, negative ones too, is view 4.
void SetStandardView(Ryx3DViewpoint& viewpoint, int index);

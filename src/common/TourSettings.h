// What a tour start settles and the scene emphasis reads: the tour's viewer and flags,
// and the rendering-style slot of its main viewpoint.
#pragma once

class RyxVizViewer;

struct TourSettings {
  RyxVizViewer* _viewer = nullptr;  // viewer of the tour; not owned; null when no tour runs
  unsigned char _loop = 0;          // loop flag of the tour start
  unsigned char _highlight = 0;     // highlight flag of the tour start
  int _styleSlot = 0;               // rendering-style slot of the main viewpoint; < 0 none
};

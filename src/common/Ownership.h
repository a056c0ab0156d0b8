// Giving back what the controller holds: each pointer is released (or, for a
// material, its reference given back) once, and cleared right after.
#pragma once

#include "RyxGraphic.h"

// Releases a heap viewpoint or a weak reference when one is held, and clears the
// pointer.
template <class T>
void ReleaseAndClear(T*& held) {
  if (held == nullptr) return;
  held->Release();
  held = nullptr;
}

// Gives back the controller's reference on a material (SubReference, then Destroy: the
// host frees it once no rep uses it) when one is held, and clears the pointer.
inline void GiveBackAndClear(RyxGraphicMaterial*& held) {
  if (held == nullptr) return;
  held->SubReference();
  held->Destroy();
  held = nullptr;
}

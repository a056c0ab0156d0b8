// One step record of a tour's timeline.
#pragma once

#include <cstddef>
#include <type_traits>

#include "RyxGraphic.h"
#include "RyxViewpoint.h"

class RyxRepPath;
class Ryx3DRep;
class RyxRepWeakRef;

// Step kinds.
enum PlayStepKind : int {
  kTransitionStep = 0,  // eased move from fromView to toView
  kOrbitStep = 1,       // turn of orbitAngle about the element, from fromView
  kHoldStep = 2,        // a transition between two equal keyframes: the camera rests
};

struct PlayStep {
  int kind;          // PlayStepKind
  int focusIndex;    // orbit tour: path index; standard views: view 0–6; closing: 0
  float duration;    // seconds
  float endPos;      // normalised position at which the step ends
  RyxRepPath* path;  // the element's path; owned by _paths, not by the step
  // The element's displayed leaf, held through its weak reference (the scene owns the
  // rep and may destroy it during the tour; the target then reads null). Each record
  // holds one reference, given back by CleanUp(). Null when the path has no leaf.
  RyxRepWeakRef* leafRef = nullptr;
  // Placement of the leaf in the scene: the path's, held once in the table's storage
  // after the records and shared by all of the path's records.
  const Ryx4x4Matrix* matrix = nullptr;
  Ryx3DBoundingSphere sphere;  // bounding sphere of the leaf, placed by matrix
  int leafStyle;               // the leaf's rendering style in the tour's style slot, or 0
  Ryx3DViewpoint fromView;     // camera at the start of the step
  Ryx3DViewpoint toView;       // camera at the end of the step
  double orbitAngle;           // radians: signed full turn of an orbit step; 0 otherwise

  // The leaf, or null when the path has none or the scene has destroyed it since.
  Ryx3DRep* Leaf() const;
};

// The step table's storage: an array of bytes from new[], in which BuildStepTable
// constructs the records one by one, followed by one placement per path. Placements
// need no destruction.
static_assert(std::is_trivially_destructible<Ryx4x4Matrix>::value,
              "the paths' placements are given back with the table's storage");

// Advises the system to back a large table with huge pages where it offers them: a
// table of a hundred thousand paths (a few hundred MiB) is then first touched once per
// 2 MiB instead of once per 4 KiB page. Small tables and other systems are left alone.
void AdviseLargeStepTable(void* storage, std::size_t bytes);

// Gives back a table whose first `count` records are constructed: each record's leaf
// reference, the record, then the storage. A null table is ignored.
void DestroyStepTable(PlayStep* steps, int count);

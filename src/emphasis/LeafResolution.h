// Leaf resolution: which rep of a path stands for the tour element, where the bags
// above it place it, its bounding sphere in root coordinates and its rendering style.
#pragma once

class RyxRepPath;
class Ryx3DRep;
class Ryx3DBoundingSphere;
class Ryx4x4Matrix;

// Writes the path's leaf (null when none qualifies), its sphere placed by `matrix` (the
// bags above the rep that gave the sphere, nearest first), and, for a PLM bag leaf and
// a `styleSlot` of 0 or more, its rendering style in that slot (`style` is left alone
// otherwise). Nothing for a null path or leaf pointer.
void ResolveLeaf(RyxRepPath* path, Ryx3DRep** leaf, Ryx3DBoundingSphere& sphere,
                 Ryx4x4Matrix& matrix, int& style, int styleSlot);

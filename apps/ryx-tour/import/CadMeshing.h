// The tessellation of a CAD model (Open CASCADE's BRepMesh_IncrementalMesh) and the
// triangles of its faces in the host's form.
//
// Every distinct shape is meshed once, all of them in one parallel pass over their
// faces; instances share the triangulation that the mesher stores with each face.
// Normals come from the faces' surfaces at the triangulation's nodes, not from the
// facets, so that curved faces shade smooth.
#pragma once

#include <Message_ProgressRange.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <string>
#include <vector>

#include "import/MeshConversion.h"

namespace ryxtour {

struct Tessellation {
  double linear = 0;   // largest distance of a triangle from its surface, model units
  double angular = 0;  // largest angle between neighbouring triangles, radians
};

// Meshes every shape of `shapes` (each with its own location). A shape whose meshing
// fails is left without triangles on the faces that failed; what went wrong is
// appended to `warnings`. Never throws for a shape that does not mesh.
void MeshShapes(const std::vector<TopoDS_Shape>& shapes, const Tessellation& tessellation,
                const Message_ProgressRange& progress, std::vector<std::string>& warnings);

// Appends the triangles of `face` (meshed) to `data`, in the coordinates of the shape
// the face was explored from, counter-clockwise seen from outside the material, each
// vertex with the unit normal of the surface. False, and nothing appended, when the
// face has no triangulation or its nodes are not finite.
bool AppendFaceTriangles(const TopoDS_Face& face, TriangleData& data);

}  // namespace ryxtour

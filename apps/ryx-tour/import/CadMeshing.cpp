#include "import/CadMeshing.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <StdPrs_ToolTriangulatedShape.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <cstdint>
#include <utility>

#include "import/NodeNames.h"

namespace ryxtour {
namespace {

IMeshTools_Parameters ParametersOf(const Tessellation& tessellation) {
  IMeshTools_Parameters parameters;
  parameters.Deflection = tessellation.linear;
  parameters.Angle = tessellation.angular;
  parameters.Relative = Standard_False;
  parameters.InParallel = Standard_True;
  return parameters;
}

std::string FailureText(const Standard_Failure& failure) {
  const char* text = failure.GetMessageString();
  std::string what = failure.DynamicType()->Name();
  if (text != nullptr && *text != '\0') what += std::string(": ") + text;
  return ReaderText(what);  // it may quote the file: escaped, one line
}

bool IsFinite(const gp_XYZ& p) {
  return std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z());
}

}  // namespace

void MeshShapes(const std::vector<TopoDS_Shape>& shapes, const Tessellation& tessellation,
                const Message_ProgressRange& progress, std::vector<std::string>& warnings) {
  const IMeshTools_Parameters parameters = ParametersOf(tessellation);
  // One pass over all the distinct shapes at once, so that the mesher spreads every
  // face of the model over its threads.
  TopoDS_Compound all;
  BRep_Builder builder;
  builder.MakeCompound(all);
  for (const TopoDS_Shape& shape : shapes)
    builder.Add(all, shape);
  try {
    BRepMesh_IncrementalMesh mesher(all, parameters, progress);
    return;
  } catch (const Standard_Failure& failure) {
    warnings.push_back("the mesher failed on the whole model (" + FailureText(failure) +
                       "); meshing it part by part");
  }
  // Again shape by shape: a shape that fails keeps the faces meshed so far, and the
  // others are meshed in full.
  for (const TopoDS_Shape& shape : shapes) {
    try {
      BRepMesh_IncrementalMesh mesher(shape, parameters);
    } catch (const Standard_Failure&) {
      // Its faces without triangles are reported by whoever reads them.
    }
  }
}

bool AppendFaceTriangles(const TopoDS_Face& face, TriangleData& data) {
  TopLoc_Location location;
  const Handle(Poly_Triangulation)& triangles = BRep_Tool::Triangulation(face, location);
  if (triangles.IsNull() || triangles->NbTriangles() == 0 || triangles->NbNodes() == 0)
    return false;
  const Standard_Integer nodes = triangles->NbNodes();
  const gp_Trsf placement = location.Transformation();
  for (Standard_Integer i = 1; i <= nodes; ++i)
    if (!IsFinite(triangles->Node(i).Transformed(placement).XYZ())) return false;
  // From the surface at the nodes (the mesher's own triangulation keeps their
  // parameters); a triangulation that comes without them gets the facets' mean.
  try {
    StdPrs_ToolTriangulatedShape::ComputeNormals(face, triangles);
  } catch (const Standard_Failure&) {
    return false;
  }
  const bool reversed = face.Orientation() == TopAbs_REVERSED;
  // A mirroring placement turns the triangles' winding over as well.
  const bool mirrored = placement.IsNegative();
  const std::size_t first = data.positions.size() / 3;
  data.positions.reserve(data.positions.size() + 3 * static_cast<std::size_t>(nodes));
  data.normals.reserve(data.positions.capacity());
  for (Standard_Integer i = 1; i <= nodes; ++i) {
    const gp_Pnt p = triangles->Node(i).Transformed(placement);
    gp_Dir n = triangles->Normal(i);
    if (reversed) n.Reverse();
    n.Transform(placement);
    data.positions.insert(
        data.positions.end(),
        {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())});
    data.normals.insert(data.normals.end(), {static_cast<float>(n.X()), static_cast<float>(n.Y()),
                                             static_cast<float>(n.Z())});
  }
  const Standard_Integer count = triangles->NbTriangles();
  data.indices.reserve(data.indices.size() + 3 * static_cast<std::size_t>(count));
  for (Standard_Integer t = 1; t <= count; ++t) {
    Standard_Integer a, b, c;
    triangles->Triangle(t).Get(a, b, c);
    if (a < 1 || b < 1 || c < 1 || a > nodes || b > nodes || c > nodes) continue;
    if (reversed != mirrored) std::swap(b, c);
    data.indices.insert(data.indices.end(), {static_cast<std::uint32_t>(first + a - 1),
                                             static_cast<std::uint32_t>(first + b - 1),
                                             static_cast<std::uint32_t>(first + c - 1)});
  }
  return true;
}

}  // namespace ryxtour

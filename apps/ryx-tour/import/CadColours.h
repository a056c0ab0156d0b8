// Colours of a CAD model's shapes, as its XCAF document gives them (XCAFDoc_ColorTool).
//
// A face takes the nearest colour that the document sets: the face's own, its solid's,
// its part instance's (the component), its part's (the product), then those of the
// assemblies above, nearest first. A surface colour is preferred to a generic one on
// the same label; curve colours (of edges) are not drawn. The colour's alpha is the
// opacity. What has no colour anywhere is drawn in kCadGrey.
#pragma once

#include <Standard_Handle.hxx>
#include <TDF_Label.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Shape.hxx>

#include <NCollection_DataMap.hxx>
#include <optional>

#include "import/ImportedModel.h"

class XCAFDoc_ColorTool;

namespace ryxtour {

// The neutral grey of shapes the file gives no colour.
ModelMaterial CadGrey();

// The colour set on `label` itself (surface, else generic); none when it has none.
std::optional<ModelMaterial> OwnColour(const Handle(XCAFDoc_ColorTool) & colours,
                                       const TDF_Label& label);

// The sub-shape labels of a part (faces and solids that carry a colour or a name),
// found by their shape (the same sub-shape at the same place in the part).
class SubShapeLabels {
 public:
  explicit SubShapeLabels(const TDF_Label& part);
  // The label of `shape`, or a null label when it has none.
  TDF_Label Find(const TopoDS_Shape& shape) const;
  bool Empty() const { return labels_.IsEmpty(); }

 private:
  NCollection_DataMap<TopoDS_Shape, TDF_Label, TopTools_ShapeMapHasher> labels_;
};

}  // namespace ryxtour

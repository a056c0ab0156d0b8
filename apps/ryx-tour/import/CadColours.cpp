/*
 * Reads the colour set on a single XCAF label and indexes a part's sub-shape labels by shape, so
 * that CadBuilder can try one label after another until a colour turns up.
 */
#include "import/CadColours.h"

#include <Quantity_ColorRGBA.hxx>
#include <TDF_LabelSequence.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <cmath>

namespace ryxtour {
namespace {

float Unit(double value) {
  // NaN and both infinities become 1; finite values are clamped, so 1.2 gives 1 and -0.1 gives 0.
  if (!std::isfinite(value)) return 1;
  return static_cast<float>(value < 0 ? 0 : (value > 1 ? 1 : value));
}

}  // namespace

ModelMaterial CadGrey() {
  ModelMaterial grey;
  grey.diffuse = {0.7f, 0.7f, 0.72f};
  grey.opacity = 1;
  return grey;
}

std::optional<ModelMaterial> OwnColour(const Handle(XCAFDoc_ColorTool) & colours,
                                       const TDF_Label& label) {
  // A null label is ordinary input: Find returns one for a face without a label, and the caller
  // then falls back to the solid's colour.
  if (colours.IsNull() || label.IsNull()) return std::nullopt;
  Quantity_ColorRGBA colour;
  if (!colours->GetColor(label, XCAFDoc_ColorSurf, colour) &&
      !colours->GetColor(label, XCAFDoc_ColorGen, colour))
    return std::nullopt;
  // The file's own values: STEP and IGES give colours as plain RGB fractions, which
  // Open CASCADE keeps as they are under Quantity_TOC_RGB.
  Standard_Real r, g, b;
  colour.GetRGB().Values(r, g, b, Quantity_TOC_RGB);
  ModelMaterial material;
  material.diffuse = {Unit(r), Unit(g), Unit(b)};
  material.opacity = Unit(colour.Alpha());
  return material;
}

SubShapeLabels::SubShapeLabels(const TDF_Label& part) {
  TDF_LabelSequence subs;
  XCAFDoc_ShapeTool::GetSubShapes(part, subs);
  for (TDF_LabelSequence::Iterator it(subs); it.More(); it.Next()) {
    const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(it.Value());
    // The first label met for a shape wins. The hasher ignores orientation, so a reversed face
    // still finds its label.
    if (!shape.IsNull() && !labels_.IsBound(shape)) labels_.Bind(shape, it.Value());
  }
}

TDF_Label SubShapeLabels::Find(const TopoDS_Shape& shape) const {
  const TDF_Label* label = labels_.Seek(shape);
  return label != nullptr ? *label : TDF_Label();
}

}  // namespace ryxtour

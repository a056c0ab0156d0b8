// The CAD models of the import tests and benchmarks, built in an XCAF document and
// written with Open CASCADE's own writers (make_cad_samples, MakeCadSamples.cpp, says
// what each holds).
#pragma once

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Quantity_ColorRGBA.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <string>

namespace cadsamples {

// The tools are looked up from the document's main label, so the constructor makes the document
// first. The application keeps it open until it is closed through `doc`.
struct Document {
  Document() {
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    colours = XCAFDoc_DocumentTool::ColorTool(doc->Main());
  }
  TDF_Label Part(const TopoDS_Shape& shape, const char* name) {
    // Standard_False keeps a compound as one part; with true, AddShape would break it up into an
    // assembly, which would change the parts made from Edges().
    TDF_Label label = shapes->AddShape(shape, Standard_False);
    TDataStd_Name::Set(label, name);
    return label;
  }
  TDF_Label Assembly(const char* name) {
    TDF_Label label = shapes->NewShape();
    TDataStd_Name::Set(label, name);
    return label;
  }
  // Places a shape by reference: the new label holds the placement and points to `shape`, so one
  // part can have many instances. A null `name` sets none.
  TDF_Label Component(const TDF_Label& assembly, const TDF_Label& shape, const gp_Trsf& placement,
                      const char* name) {
    TDF_Label label = shapes->AddComponent(assembly, shape, TopLoc_Location(placement));
    if (name != nullptr) TDataStd_Name::Set(label, name);
    return label;
  }
  void Colour(const TDF_Label& label, double r, double g, double b, float alpha = 1) {
    colours->SetColor(label, Quantity_ColorRGBA(Quantity_Color(r, g, b, Quantity_TOC_RGB), alpha),
                      XCAFDoc_ColorSurf);
  }
  Handle(TDocStd_Document) doc;
  Handle(XCAFDoc_ShapeTool) shapes;
  Handle(XCAFDoc_ColorTool) colours;
};

inline gp_Trsf Moved(double x, double y, double z) {
  gp_Trsf t;
  t.SetTranslation(gp_Vec(x, y, z));
  return t;
}

// The highest face of a box: the one whose first vertex lies at its height.
inline TopoDS_Face TopFace(const TopoDS_Shape& box, double height) {
  for (TopExp_Explorer faces(box, TopAbs_FACE); faces.More(); faces.Next()) {
    bool top = true;
    for (TopExp_Explorer v(faces.Current(), TopAbs_VERTEX); v.More(); v.Next()) {
      const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(v.Current()));
      // Every vertex of the face has to lie at the height, since a side face has two of its four
      // there too. The exact comparison suits the whole-number sizes used here.
      top = top && p.Z() == height;
    }
    if (top) return TopoDS::Face(faces.Current());
  }
  return TopoDS_Face();
}

// The gearbox's parts and, when `assembled`, its assembly (returned; null otherwise).
inline TDF_Label Gearbox(Document& d, bool assembled) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(100, 60, 40).Shape();
  const TDF_Label housing = d.Part(box, "housing");
  d.Colour(housing, 0.25, 0.5, 0.75);
  // AddSubShape looks for the face inside the housing's own shape, so TopFace has to search the
  // same `box` that was added above.
  const TDF_Label top = d.shapes->AddSubShape(housing, TopFace(box, 40));
  d.Colour(top, 1, 0.5, 0);
  const TDF_Label shaft = d.Part(BRepPrimAPI_MakeCylinder(5, 80).Shape(), "shaft");
  const TDF_Label gear = d.Part(BRepPrimAPI_MakeCylinder(15, 10).Shape(), "gear");
  d.Colour(gear, 0.5, 0.75, 0.25);
  const TDF_Label bolt = d.Part(BRepPrimAPI_MakeCylinder(3, 12).Shape(), "bolt");
  const TDF_Label cover = d.Part(BRepPrimAPI_MakeBox(100, 60, 2).Shape(), "cover");
  d.Colour(cover, 0.75, 0.75, 0.75, 0.5f);
  if (!assembled) return TDF_Label();

  const TDF_Label shafts = d.Assembly("shaft assembly");
  d.Component(shafts, shaft, gp_Trsf(), "shaft");
  d.Component(shafts, gear, Moved(0, 0, 30), "gear");
  const TDF_Label gearbox = d.Assembly("gearbox");
  d.Component(gearbox, housing, gp_Trsf(), "housing");
  d.Component(gearbox, shafts, Moved(20, 30, 40), "input");
  gp_Trsf turned;
  // Rows of a 3 × 4 matrix: x' = 70 − y, y' = x + 30, z' = z + 40, so the point (5, 0, 0) of the
  // shaft lands at (70, 35, 40).
  turned.SetValues(0, -1, 0, 70, 1, 0, 0, 30, 0, 0, 1, 40);
  d.Component(gearbox, shafts, turned, "output");
  const double corners[4][2] = {{5, 5}, {95, 5}, {5, 55}, {95, 55}};
  for (int k = 0; k < 4; ++k) {
    const TDF_Label instance =
        d.Component(gearbox, bolt, Moved(corners[k][0], corners[k][1], 40), nullptr);
    // Colours the instance's label and not the bolt part, so the other three bolts keep no colour.
    if (k == 1) d.Colour(instance, 1, 0, 0);
  }
  d.Component(gearbox, cover, Moved(0, 0, 42), "cover");
  // Rebuilds the assemblies' compounds from the components added above; until then their shapes
  // are out of date for the writers.
  d.shapes->UpdateAssemblies();
  return gearbox;
}

// `count` gearboxes in rows of ten, 150 apart, in an assembly "plant": 12 part and
// assembly instances each.
inline void Gearboxes(Document& d, int count) {
  const TDF_Label gearbox = Gearbox(d, true);
  const TDF_Label plant = d.Assembly("plant");
  // Ten to a row by k % 10 and k / 10: k = 12 stands at x = 300, y = 150.
  for (int k = 0; k < count; ++k)
    d.Component(plant, gearbox, Moved(150.0 * (k % 10), 150.0 * (k / 10), 0), nullptr);
  d.shapes->UpdateAssemblies();
}

// `count` has to be at least 1, as a box of length 0 cannot be made. Screw k stands in the middle
// of its own 10 of plate, on the top face: three screws at x = 5, 15, 25 on a plate 30 long.
inline void Screws(Document& d, int count) {
  const TDF_Label plate = d.Part(BRepPrimAPI_MakeBox(count * 10.0, 10, 2).Shape(), "plate");
  const TDF_Label screw = d.Part(BRepPrimAPI_MakeCylinder(2, 10).Shape(), "screw");
  d.Colour(screw, 0.5, 0.5, 0.5);
  const TDF_Label board = d.Assembly("board");
  d.Component(board, plate, gp_Trsf(), "plate");
  for (int k = 0; k < count; ++k)
    d.Component(board, screw, Moved(10.0 * k + 5, 5, 2), nullptr);
  d.shapes->UpdateAssemblies();
}

inline bool EndsWith(const std::string& text, const char* end) {
  const std::string tail(end);
  // The length test comes first, since the unsigned subtraction would wrap for a text shorter than
  // the ending. Letter case counts.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Two edges that start at (20, 0, 0), clear of a 10 × 10 × 10 box at the origin, with no face to
// make triangles of.
inline TopoDS_Compound Edges() {
  TopoDS_Compound edges;
  BRep_Builder builder;
  builder.MakeCompound(edges);
  builder.Add(edges, BRepBuilderAPI_MakeEdge(gp_Pnt(20, 0, 0), gp_Pnt(30, 0, 0)).Edge());
  builder.Add(edges, BRepBuilderAPI_MakeEdge(gp_Pnt(20, 0, 0), gp_Pnt(20, 10, 0)).Edge());
  return edges;
}

// The ending picks the format, and anything but .brep, .iges and .igs is written as STEP. Returns
// 0 when written and 1 on failure, which the program uses as its exit status.
inline int Write(Document& d, const std::string& file) {
  if (EndsWith(file, ".brep")) {
    TDF_LabelSequence free;
    // Free shapes are those that no assembly uses as a component, so an assembled model goes in
    // once, through its top assembly, and not again part by part.
    d.shapes->GetFreeShapes(free);
    TopoDS_Compound all;
    BRep_Builder builder;
    builder.MakeCompound(all);
    for (TDF_LabelSequence::Iterator it(free); it.More(); it.Next())
      builder.Add(all, XCAFDoc_ShapeTool::GetShape(it.Value()));
    return BRepTools::Write(all, file.c_str()) ? 0 : 1;
  }
  if (EndsWith(file, ".iges") || EndsWith(file, ".igs")) {
    IGESCAFControl_Writer writer;
    writer.SetColorMode(Standard_True);
    writer.SetNameMode(Standard_True);
    if (!writer.Transfer(d.doc) || !writer.Write(file.c_str())) return 1;
    return 0;
  }
  STEPCAFControl_Writer writer;
  writer.SetColorMode(Standard_True);
  writer.SetNameMode(Standard_True);
  if (!writer.Transfer(d.doc, STEPControl_AsIs)) return 1;
  return writer.Write(file.c_str()) == IFSelect_RetDone ? 0 : 1;
}

}  // namespace cadsamples

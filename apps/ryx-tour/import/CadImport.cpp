#include "import/CadImport.h"

#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESCAFControl_Reader.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <NCollection_DataMap.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_LabelMapHasher.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Trsf.hxx>

#include <cctype>
#include <cmath>
#include <functional>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "import/CadColours.h"
#include "import/CadMeshing.h"
#include "import/CadProgress.h"
#include "import/MatrixConversion.h"
#include "import/ModelSpheres.h"
#include "import/NodeNames.h"

namespace ryxtour {
namespace {

// The default tessellation, relative to the model's size.
constexpr double kDeflectionOfDiagonal = 0.001;
constexpr double kDefaultAngle = 20.0 * M_PI / 180.0;
// An assembly that uses sub-assemblies several times at every level unfolds into
// exponentially many instances: past this many nodes the file is refused rather than
// filling the memory.
constexpr std::size_t kMaxNodes = 2000000;

// Open CASCADE's process-wide settings, once: its messenger prints to standard output,
// and an import says what matters itself (warnings, one-line refusals); its shape tool
// names unnamed shapes after their type ("COMPOUND", "SOLID"), which would hide that
// the file names nothing.
void SetUpOpenCascade() {
  static const bool done = [] {
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    XCAFDoc_ShapeTool::SetAutoNaming(Standard_False);
    return true;
  }();
  (void)done;
}

std::string FailureText(const Standard_Failure& failure) {
  const char* text = failure.GetMessageString();
  std::string what = failure.DynamicType()->Name();
  if (text != nullptr && *text != '\0') what += std::string(": ") + text;
  return ReaderText(what);  // it may quote the file: escaped, one line
}

std::string NameOf(const TDF_Label& label) {
  Handle(TDataStd_Name) name;
  if (label.IsNull() || !label.FindAttribute(TDataStd_Name::GetID(), name)) return "";
  // Characters past ASCII come out as UTF-8.
  const TCollection_AsciiString utf8(name->Get());
  return utf8.ToCString();
}

// The file's name without its folder and extension: what an unnamed root is called.
std::string Stem(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// The host matrix of a placement: row-major, acting on row vectors (p × M), the
// translation in elements 12 to 14, so the transpose of Open CASCADE's 3 × 4 matrix
// (which acts on column vectors). Empty for the identity.
// `what` names the node in a message (called only then).
std::vector<double> HostMatrixOf(const gp_Trsf& placement,
                                 const std::function<std::string()>& what) {
  std::vector<double> m(16, 0.0);
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 3; ++row)
      m[4 * column + row] = placement.Value(row + 1, column + 1);
  m[15] = 1;
  bool identity = true;
  for (int k = 0; k < 16; ++k) {
    if (!std::isfinite(m[k])) throw ModelError(what() + " has a placement that is not finite");
    identity = identity && m[k] == ((k % 5 == 0) ? 1.0 : 0.0);
  }
  if (identity) m.clear();
  return m;
}

// One document of Open CASCADE's XCAF application, closed with the object.
class XcafDocument {
 public:
  XcafDocument() : application_(XCAFApp_Application::GetApplication()) {
    application_->NewDocument("MDTV-XCAF", document_);
  }
  ~XcafDocument() {
    if (!document_.IsNull()) application_->Close(document_);
  }
  XcafDocument(const XcafDocument&) = delete;
  XcafDocument& operator=(const XcafDocument&) = delete;
  const Handle(TDocStd_Document) & Get() const { return document_; }

 private:
  Handle(XCAFApp_Application) application_;
  Handle(TDocStd_Document) document_;
};

// STEP and IGES through their document readers, with names, colours and layers on.
template <typename Reader>
void ReadExchange(const std::string& path, const Handle(TDocStd_Document) & document,
                  CadProgress& progress, const std::string& refused, const char* format) {
  Reader reader;
  reader.SetColorMode(Standard_True);
  reader.SetNameMode(Standard_True);
  reader.SetLayerMode(Standard_True);
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) throw ModelError(refused);
  Handle(TDocStd_Document) target = document;
  if (!reader.Transfer(target, progress.Stage("reading")))
    throw ModelError(std::string("no shape to tour: Open CASCADE reads the ") + format +
                     " file but finds no shape in it");
}

void Read(const std::string& path, CadFormat format, const Handle(TDocStd_Document) & document,
          CadProgress& progress) {
  const std::string refused = std::string(format == CadFormat::Iges ? "not an " : "not a ") +
                              CadFormatName(format) +
                              " file that Open CASCADE can read (another kind of file, or a "
                              "damaged or truncated one)";
  // Named so, but not so inside: the readers take much of anything for a file with
  // nothing in it.
  if (CadFormatOfFile(path) != format) throw ModelError(refused);
  if (format == CadFormat::Step) {
    ReadExchange<STEPCAFControl_Reader>(path, document, progress, refused, "STEP");
  } else if (format == CadFormat::Iges) {
    ReadExchange<IGESCAFControl_Reader>(path, document, progress, refused, "IGES");
  } else {
    TopoDS_Shape shape;
    BRep_Builder builder;
    bool read = false;
    try {
      read = BRepTools::Read(shape, path.c_str(), builder, progress.Stage("reading"));
    } catch (const Standard_Failure& failure) {
      throw ModelError(refused + ": " + FailureText(failure));
    }
    if (!read || shape.IsNull()) throw ModelError(refused);
    XCAFDoc_DocumentTool::ShapeTool(document->Main())->AddShape(shape, Standard_False);
  }
}

// Exact equality of materials: the key that shares a material between instances.
bool SameMaterial(const ModelMaterial& a, const ModelMaterial& b) {
  return a.diffuse == b.diffuse && a.opacity == b.opacity;
}

using LabelIndex = NCollection_DataMap<TDF_Label, int, TDF_LabelMapHasher>;

class CadBuilder {
 public:
  CadBuilder(const Handle(TDocStd_Document) & document, ImportedModel& model,
             const ImportOptions& options, CadProgress& progress)
      : shapes_(XCAFDoc_DocumentTool::ShapeTool(document->Main())),
        colours_(XCAFDoc_DocumentTool::ColorTool(document->Main())),
        model_(model),
        options_(options),
        progress_(progress) {}

  void Build(const std::string& fileStem, CadFormat format) {
    Nodes(fileStem);
    TurnUp(format);
    Mesh();
    Instances();
    Totals();
    ComputeNodeSpheres(model_);
    CheckModelReach(model_);
  }

 private:
  // A part's triangles of one colour in one solid (or among the faces outside solids).
  struct Group {
    std::string name;  // unique among the part's groups
    std::shared_ptr<const RyxMesh> mesh;
    std::optional<ModelMaterial> own;  // the face's or solid's own colour
    std::map<int, int> meshOf;         // material index → index into model_.meshes
  };
  // A distinct simple shape (a product that is no assembly), meshed once.
  struct Part {
    TDF_Label label;
    TopoDS_Shape shape;
    std::string name;  // the path of its first node, for warnings
    std::vector<Group> groups;
  };

  // Everything but the geometry, depth first, each node before its children.
  void Nodes(const std::string& fileStem) {
    TDF_LabelSequence roots;
    shapes_->GetFreeShapes(roots);
    if (roots.IsEmpty()) throw ModelError("it holds no shape");
    struct Pending {
      TDF_Label label;  // a free shape or a component
      int parent;
      std::string name;
    };
    std::vector<Pending> stack;
    if (roots.Length() == 1) {
      std::string name = ChildName(roots.First());
      if (IsUnnamed(roots.First())) name = fileStem;
      stack.push_back(Pending{roots.First(), -1, PrintableName(name, "model")});
    } else {
      AddNode(-1, PrintableName(fileStem, "model"), gp_Trsf(), -1, std::nullopt);
      PushChildren(roots, 0, stack);
    }
    while (!stack.empty()) {
      Pending p = std::move(stack.back());
      stack.pop_back();
      TDF_Label product = p.label, instance;
      gp_Trsf placement;
      if (XCAFDoc_ShapeTool::IsReference(p.label)) {
        instance = p.label;
        if (!XCAFDoc_ShapeTool::GetReferredShape(p.label, product)) {
          model_.warnings.push_back("component " + QuotedName(p.name) +
                                    " refers to no shape; it is left out");
          continue;
        }
        placement = XCAFDoc_ShapeTool::GetLocation(p.label).Transformation();
      }
      std::optional<ModelMaterial> colour = OwnColour(colours_, instance);
      if (!colour) colour = OwnColour(colours_, product);
      if (!colour && p.parent >= 0) colour = inherited_[p.parent];
      const int index = AddNode(p.parent, std::move(p.name), placement, ProductOf(product), colour);
      if (XCAFDoc_ShapeTool::IsAssembly(product)) {
        for (int up = p.parent; up >= 0; up = model_.nodes[up].parent)
          if (model_.nodes[up].product == model_.nodes[index].product)
            throw ModelError("its assembly " + QuotedName(model_.PathOf(up)) +
                             " contains itself");
        TDF_LabelSequence components;
        XCAFDoc_ShapeTool::GetComponents(product, components, Standard_False);
        PushChildren(components, index, stack);
      } else {
        partOf_[index] = PartOf(product, model_.PathOf(index));
      }
    }
  }

  // The root turned from the file's up axis, Z by CAD's convention, to the host's.
  void TurnUp(CadFormat format) {
    if (options_.up != UpAxis::FromFile) {
      model_.up = options_.up;
      model_.upReason = "as --up says";
    } else {
      std::string extension = CadFormatName(format);
      for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      model_.up = ConventionalUpAxis(extension, &model_.upReason);
    }
    model_.nodes[0].matrix = ThenApply(model_.nodes[0].matrix, TurnToZUp(model_.up));
  }

  // Whether the file names neither the component nor what it refers to.
  static bool IsUnnamed(const TDF_Label& label) {
    TDF_Label product = label;
    if (XCAFDoc_ShapeTool::IsReference(label)) XCAFDoc_ShapeTool::GetReferredShape(label, product);
    return InstanceName(label).empty() && NameOf(product).empty();
  }

  // The name the file gives a component. Open CASCADE names a STEP occurrence that has
  // no name after its id, a number that only counts the occurrences ("1", "2", …), and
  // writes an unnamed one with the label of its part as name ("=>[0:1:1:4]"): neither
  // is a name, so the part's name is taken instead.
  static std::string InstanceName(const TDF_Label& label) {
    if (!XCAFDoc_ShapeTool::IsReference(label)) return "";
    std::string name = NameOf(label);
    if (name.find_first_not_of("0123456789") == std::string::npos || name.rfind("=>[", 0) == 0)
      name.clear();
    return name;
  }

  // The name of the node of `label` (see CadImport.h), made printable.
  static std::string ChildName(const TDF_Label& label) {
    TDF_Label product = label;
    std::string own;
    if (XCAFDoc_ShapeTool::IsReference(label)) {
      XCAFDoc_ShapeTool::GetReferredShape(label, product);
      own = InstanceName(label);
    }
    const std::string of = NameOf(product);
    const std::string name = !own.empty() && own != of ? own : of;
    return PrintableName(name, XCAFDoc_ShapeTool::IsAssembly(product) ? "assembly" : "part");
  }

  template <class Stack>
  void PushChildren(const TDF_LabelSequence& labels, int parent, Stack& stack) const {
    std::vector<std::string> names;
    for (TDF_LabelSequence::Iterator it(labels); it.More(); it.Next())
      names.push_back(ChildName(it.Value()));
    names = UniqueAmongSiblings(names);
    for (int k = labels.Length(); k-- > 0;)
      stack.push_back({labels.Value(k + 1), parent, std::move(names[static_cast<std::size_t>(k)])});
  }

  int AddNode(int parent, std::string name, const gp_Trsf& placement, int product,
              std::optional<ModelMaterial> colour) {
    if (model_.nodes.size() >= kMaxNodes)
      throw ModelError("its assembly tree unfolds into more than " + std::to_string(kMaxNodes) +
                       " instances of parts and assemblies");
    const int index = static_cast<int>(model_.nodes.size());
    model_.nodes.emplace_back();
    ModelNode& node = model_.nodes.back();
    node.name = std::move(name);
    node.parent = parent;
    node.product = product;
    if (parent >= 0) {
      const ModelNode& above = model_.nodes[parent];
      node.depth = above.depth + 1;
      model_.nodes[parent].children.push_back(index);
      inModel_.push_back(inModel_[parent].Multiplied(placement));
    } else {
      inModel_.push_back(placement);
    }
    node.matrix =
        HostMatrixOf(placement, [&] { return "component " + QuotedName(model_.PathOf(index)); });
    inherited_.push_back(std::move(colour));
    partOf_.push_back(-1);
    return index;
  }

  int ProductOf(const TDF_Label& label) {
    if (const int* known = products_.Seek(label)) return *known;
    const int index = products_.Extent();
    products_.Bind(label, index);
    return index;
  }

  // `path`: the first node that shows the part, which names it in warnings.
  int PartOf(const TDF_Label& label, const std::string& path) {
    if (const int* known = partIndex_.Seek(label)) return *known;
    const int index = static_cast<int>(parts_.size());
    partIndex_.Bind(label, index);
    Part part;
    part.label = label;
    part.shape = XCAFDoc_ShapeTool::GetShape(label);
    part.name = path;
    parts_.push_back(std::move(part));
    return index;
  }

  // The tessellation asked for, or the default one for the model's size: the diagonal
  // of its bounding box, each part's box placed at each of its instances.
  Tessellation TessellationOf() const {
    Tessellation tessellation;
    tessellation.angular =
        options_.angularDeflection > 0 ? options_.angularDeflection : kDefaultAngle;
    if (options_.linearDeflection > 0) {
      tessellation.linear = options_.linearDeflection;
      return tessellation;
    }
    std::vector<Bnd_Box> boxes(parts_.size());
    for (std::size_t k = 0; k < parts_.size(); ++k)
      BRepBndLib::Add(parts_[k].shape, boxes[k], Standard_False);
    Bnd_Box all;
    for (std::size_t n = 0; n < partOf_.size(); ++n)
      // An unbounded face (an infinite plane) has no size to go by.
      if (partOf_[n] >= 0 && !boxes[partOf_[n]].IsVoid() && !boxes[partOf_[n]].IsOpen())
        all.Add(boxes[partOf_[n]].Transformed(inModel_[n]));
    const double diagonal = all.IsVoid() ? 0 : std::sqrt(all.SquareExtent());
    tessellation.linear = diagonal > 0 && std::isfinite(diagonal) ? kDeflectionOfDiagonal * diagonal
                                                                  : kDeflectionOfDiagonal;
    return tessellation;
  }

  void Mesh() {
    std::vector<TopoDS_Shape> shapes;
    shapes.reserve(parts_.size());
    for (const Part& part : parts_)
      shapes.push_back(part.shape);
    MeshShapes(shapes, TessellationOf(), progress_.Stage("meshing"), model_.warnings);
    for (Part& part : parts_)
      Triangles(part);
  }

  // The part's groups of triangles: per solid, then the faces outside solids, each
  // split by the faces' own colours.
  void Triangles(Part& part) {
    const SubShapeLabels subs(part.label);
    struct Building {
      std::string name;
      std::optional<ModelMaterial> own;
      TriangleData data;
    };
    std::vector<Building> building;
    int faces = 0, failed = 0;
    const auto body = [&](std::optional<ModelMaterial> bodyColour, const std::string& name,
                          TopExp_Explorer faceWalk) {
      const std::size_t first = building.size();
      for (; faceWalk.More(); faceWalk.Next()) {
        const TopoDS_Face& face = TopoDS::Face(faceWalk.Current());
        ++faces;
        std::optional<ModelMaterial> colour =
            subs.Empty() ? std::nullopt : OwnColour(colours_, subs.Find(face));
        if (!colour) colour = bodyColour;
        std::size_t g = first;
        while (g < building.size() && !(building[g].own.has_value() == colour.has_value() &&
                                        (!colour || SameMaterial(*building[g].own, *colour))))
          ++g;
        if (g == building.size()) building.push_back(Building{name, colour, {}});
        if (!AppendFaceTriangles(face, building[g].data)) ++failed;
      }
    };
    for (TopExp_Explorer solids(part.shape, TopAbs_SOLID); solids.More(); solids.Next()) {
      const TDF_Label label = subs.Empty() ? TDF_Label() : subs.Find(solids.Current());
      body(OwnColour(colours_, label), PrintableName(NameOf(label), "solid"),
           TopExp_Explorer(solids.Current(), TopAbs_FACE));
    }
    body(std::nullopt, "faces", TopExp_Explorer(part.shape, TopAbs_FACE, TopAbs_SOLID));

    std::vector<std::string> names;
    for (Building& b : building) {
      if (b.data.indices.empty()) continue;
      std::string error;
      std::shared_ptr<const RyxMesh> mesh =
          RyxMesh::Make(std::move(b.data.positions), std::move(b.data.normals),
                        std::move(b.data.indices), &error);
      if (mesh == nullptr) {
        model_.warnings.push_back("part " + QuotedName(part.name) + ": " + error +
                                  "; these triangles are left out");
        continue;
      }
      names.push_back(b.name);
      part.groups.push_back(Group{b.name, std::move(mesh), b.own, {}});
    }
    names = UniqueAmongSiblings(names);
    for (std::size_t g = 0; g < names.size(); ++g)
      part.groups[g].name = names[g];
    const std::string what = "part " + QuotedName(part.name);
    if (faces == 0) {
      model_.warnings.push_back(what + " holds no face (only edges or points), it is left out");
    } else if (part.groups.empty()) {
      model_.warnings.push_back(what +
                                (faces == 1
                                     ? ": its face does not mesh"
                                     : ": none of its " + std::to_string(faces) + " faces meshes") +
                                ", it is left out");
    } else if (failed > 0) {
      model_.warnings.push_back(what + ": " + std::to_string(failed) + " of its " +
                                std::to_string(faces) +
                                (failed == 1 ? " faces does not mesh and is left out"
                                             : " faces do not mesh and are left out"));
    }
  }

  int MaterialOf(const ModelMaterial& material) {
    for (std::size_t m = 0; m < model_.materials.size(); ++m)
      if (SameMaterial(model_.materials[m], material)) return static_cast<int>(m);
    model_.materials.push_back(material);
    return static_cast<int>(model_.materials.size()) - 1;
  }

  // Every part node gets its part's groups, each in the nearest colour.
  void Instances() {
    for (std::size_t n = 0; n < model_.nodes.size(); ++n) {
      if (partOf_[n] < 0) continue;
      for (Group& group : parts_[partOf_[n]].groups) {
        const ModelMaterial colour =
            group.own ? *group.own : (inherited_[n] ? *inherited_[n] : CadGrey());
        const int material = MaterialOf(colour);
        auto [it, added] = group.meshOf.emplace(material, static_cast<int>(model_.meshes.size()));
        if (added) model_.meshes.push_back(ModelMesh{group.name, group.mesh, material});
        model_.nodes[n].instances.push_back(MeshInstance{it->second, group.name});
      }
    }
  }

  void Totals() {
    model_.SumTriangles();
    if (model_.triangles > 0) return;
    throw ModelError("no triangle to tour: " + (model_.warnings.empty()
                                                    ? std::string("it holds no face")
                                                    : model_.warnings.back()));
  }

  Handle(XCAFDoc_ShapeTool) shapes_;
  Handle(XCAFDoc_ColorTool) colours_;
  ImportedModel& model_;
  const ImportOptions& options_;
  CadProgress& progress_;
  std::vector<Part> parts_;
  LabelIndex partIndex_;  // part label → index into parts_
  LabelIndex products_;   // part or assembly label → ModelNode::product
  // Per node:
  std::vector<gp_Trsf> inModel_;                         // its placement in the model
  std::vector<std::optional<ModelMaterial>> inherited_;  // the nearest colour above its faces'
  std::vector<int> partOf_;                              // index into parts_, -1: an assembly
};

}  // namespace

ImportedModel ImportCadFile(const std::string& path, CadFormat format,
                            const ImportOptions& options) {
  SetUpOpenCascade();
  ImportedModel model;
  model.file = path;
  Handle(CadProgress) progress = new CadProgress(path, options.progressFd);
  try {
    XcafDocument document;
    Read(path, format, document.Get(), *progress);
    CadBuilder(document.Get(), model, options, *progress).Build(Stem(path), format);
  } catch (const Standard_Failure& failure) {
    progress->Done();
    throw ModelError("Open CASCADE fails on it: " + FailureText(failure));
  } catch (...) {
    progress->Done();
    throw;
  }
  progress->Done();
  return model;
}

}  // namespace ryxtour

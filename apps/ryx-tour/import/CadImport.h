// Reading STEP, IGES and BREP files through Open CASCADE into an ImportedModel
// (ImportedModel.h), the same shape of model that the assimp import gives, so that
// nothing after the import knows which library read the file.
//
// - STEP and IGES are read with their XCAF readers (STEPCAFControl_Reader,
//   IGESCAFControl_Reader) into an XCAF document, names, colours and layers on; a
//   BREP file holds one shape without names or colours.
// - The assembly tree (XCAFDoc_ShapeTool: free shapes, assemblies, components and the
//   shapes they refer to) becomes the node tree: an assembly is a node whose children
//   are its components, a part (a simple shape) a node whose mesh instances are its
//   solids (faces outside any solid form one more instance), and every component's
//   location is its node's matrix. One free shape is the root; several hang under a
//   root named after the file. CAD files are Z up by convention: the root is turned
//   only when ImportOptions::up names another axis.
// - A part used several times is meshed once: its instances share its meshes (1,000
//   screws are one mesh each for their solids); ModelNode::product tells which nodes
//   show the same part or assembly.
// - A node is named after its component when the component's name is given and
//   differs from its part's or assembly's (a STEP instance name), else after the part
//   or assembly ("part" or "assembly" when unnamed); an unnamed root after the file.
//   Equal names among siblings get "#2", "#3", … (NodeNames.h). A solid takes its own
//   name when the file gives one, else "solid"; faces outside solids "faces".
// - Colours: CadColours.h. A solid whose faces differ in colour is one instance per
//   colour (the same name, "#2" for the second).
// - The tessellation (CadMeshing.h): by default, triangles within 0.1 % of the
//   diagonal of the model's bounding box from the surface and within 20° of each other;
//   ImportOptions sets both. A part that does not mesh at all is left out with a
//   warning, and so are the faces of a part that do not mesh.
// - Threads: the mesher runs on Open CASCADE's pool of threads, which stays once made.
//   ryx-tour reads a CAD file only in the reader's child process (ReaderGuard.h), so
//   the program itself never holds that pool; a process that has read a CAD file
//   itself (a test, a benchmark) must not fork a reader child afterwards, whose
//   mesher would wait on threads the fork did not copy.
// - A file that the reader refuses (not STEP or IGES, damaged, truncated), that holds
//   no shape, no face or nothing that meshes, whose assembly contains itself, or whose
//   placements are not finite is refused (ModelError).
#pragma once

#include <string>

#include "import/CadFormat.h"
#include "import/ImportedModel.h"
#include "import/ModelImport.h"

namespace ryxtour {

// Reads the CAD file at `path`, in `format` (not None). Throws ModelError, whose
// message does not name the file, when it cannot be toured.
ImportedModel ImportCadFile(const std::string& path, CadFormat format,
                            const ImportOptions& options = {});

}  // namespace ryxtour

// Writes the CAD models of the import tests (and of the demo's CAD tour) with Open
// CASCADE's own writers, so that the tests need no file from outside:
//
//   make_cad_samples gearbox FILE.step   the gearbox assembly (below), as STEP
//   make_cad_samples wire FILE.step      a box beside a part of edges only (no face)
//   make_cad_samples edges FILE.step     a part of edges only
//   make_cad_samples unmeshable FILE.brep  a box beside an unbounded plane, which does
//                                          not mesh (a STEP file drops the plane)
//   make_cad_samples plane FILE.brep     the unbounded plane alone
//   make_cad_samples KIND FILE.brep      the same shapes in one BREP file (no names)
//   make_cad_samples gearbox FILE.iges   the gearbox's parts as IGES (no assembly)
//   make_cad_samples screws N FILE.step  a plate with N screws, one shared part
//   make_cad_samples gearboxes N FILE.step  N gearboxes in a "plant" assembly
//
// The gearbox, every value exact in binary and in the file's decimals:
//   gearbox                       assembly
//     housing                     box 100 × 60 × 40, blue (0.25, 0.5, 0.75); its top
//                                 face orange (1, 0.5, 0)
//     input                       "shaft assembly" at (20, 30, 40)
//       shaft                     cylinder r 5, h 80 (no colour: grey)
//       gear                      cylinder r 15, h 10, green (0.5, 0.75, 0.25), at (0, 0, 30)
//     output                      the same "shaft assembly" at (70, 30, 40), turned 90°
//                                 about Z ((x, y, z) → (−y, x, z))
//     bolt × 4                    cylinder r 3, h 12, unnamed instances at the housing's
//                                 corners (5, 5, 40), (95, 5, 40), (5, 55, 40), (95, 55, 40);
//                                 the second one red (1, 0, 0) as an instance colour
//     cover                       box 100 × 60 × 2 at (0, 0, 42), grey (0.75, 0.75, 0.75)
//                                 at opacity 0.5
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <gp_Pln.hxx>

#include "CadSampleModels.h"

using namespace cadsamples;

namespace {

int Usage() {
  std::fputs(
      "usage: make_cad_samples gearbox|wire|edges|unmeshable|plane FILE | screws|gearboxes N "
      "FILE\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__SANITIZE_ADDRESS__)
  // Open CASCADE's writers keep allocations past the end of the program (their static
  // sessions) and lose a few: none of them is this program's, which only writes the
  // test files.
  __lsan_disable();
#endif
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
  if (argc < 3) return Usage();
  const std::string what = argv[1];
  Document d;
  std::string file = argv[2];
  if (what == "gearbox") {
    Gearbox(d, !(EndsWith(file, ".iges") || EndsWith(file, ".igs")));
  } else if (what == "wire") {
    d.Part(BRepPrimAPI_MakeBox(10, 10, 10).Shape(), "box");
    d.Part(Edges(), "wire");
  } else if (what == "unmeshable") {
    d.Part(BRepPrimAPI_MakeBox(10, 10, 10).Shape(), "box");
    d.Part(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 20), gp_Dir(0, 0, 1))).Face(), "plane");
  } else if (what == "plane") {
    d.Part(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 20), gp_Dir(0, 0, 1))).Face(), "plane");
  } else if (what == "edges") {
    d.Part(Edges(), "edges");
  } else if ((what == "screws" || what == "gearboxes") && argc == 4) {
    const int count = std::atoi(argv[2]);
    if (count < 1) return Usage();
    if (what == "screws") {
      Screws(d, count);
    } else {
      Gearboxes(d, count);
    }
    file = argv[3];
  } else {
    return Usage();
  }
  const int status = Write(d, file);
  if (status != 0) std::fprintf(stderr, "make_cad_samples: cannot write %s\n", file.c_str());
  XCAFApp_Application::GetApplication()->Close(d.doc);
  return status;
}

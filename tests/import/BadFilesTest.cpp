// Files that are not models, or broken ones: `ryx-tour play` refuses each with exit 2
// and one line naming the file and what is wrong, or, where the file is usable, tours
// it with a warning on stderr for what was mended. Never a crash, a hang or a half-built
// scene. The broken glTF files of the package of test models are among them when the
// package is installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "CadSamples.h"
#include "GlbWriter.h"
#include "ImportSupport.h"
#include "ProgramRun.h"
#include "TestFiles.h"

namespace {

using importtest::RunRyxTour;

// Package files are only read, and their cases are skipped when the file is absent. Made files are
// written by MakeFile for one case and deleted after the program has run.
enum class Source { Package, Made };

struct BadFileCase {
  const char* name;
  Source source;
  const char* file;  // in the package, or made in the temporary folder (see MakeFile)
  int status;        // 2: refused; 0: toured with a warning
  const char* says;  // a part of the refusal or of the warning
};
// GoogleTest finds this overload by its name and prints the case with it; otherwise it would dump
// the struct's raw bytes.
void PrintTo(const BadFileCase& c, std::ostream* os) {
  *os << c.name;
}

// `says` is searched for as a substring, so a text may stop before details that belong to the
// reading library, as the one for the truncated GLB does. A text that starts with a colon usually
// follows the path directly. To add a Made case, give its file name a branch in MakeFile too,
// unless the file is meant to be missing.
const BadFileCase kBadFileCases[] = {
    {"Empty", Source::Made, "empty.glb", 2, ": the file is empty"},
    {"Missing", Source::Made, "missing.glb", 2,
     ": cannot read the file: No such file or directory"},
    {"Directory", Source::Made, "folder.glb", 2, ": cannot read the file: it is a directory"},
    {"Pipe", Source::Made, "pipe.glb", 2,
     ": cannot read the file: it is not a regular file (a device or a pipe)"},
    // The reason first, assimp's notes after it.
    {"LinesOnly", Source::Made, "lines.obj", 2,
     ": no triangle to tour: it holds lines or points only, which a tour does not draw"},
    {"LinesOnlyWithAssimpsNotes", Source::Package, "OBJ/testline.obj", 2,
     ": no triangle to tour: it holds lines or points only, which a tour does not draw (assimp "
     "notes: OBJ: failed to locate material Default"},
    {"PictureNamedGlb", Source::Made, "picture.glb", 2,
     ": not a model that assimp can read: no importer knows its contents"},
    {"TruncatedGlb", Source::Made, "truncated.glb", 2, ": assimp refuses it: GLTF: "},
    {"SomeVerticesNotFinite", Source::Made, "infinite.glb", 0,
     ": warning: mesh \"bad\": left out 1 triangle on 1 vertex that is not finite"},
    {"IndexOutOfRange", Source::Package, "glTF2/IndexOutOfRange/IndexOutOfRange.gltf", 0,
     ": warning: Some faces had out-of-range indices. Those faces were dropped."},
    {"AllIndicesOutOfRange", Source::Package, "glTF2/IndexOutOfRange/AllIndicesOutOfRange.gltf", 2,
     ": assimp refuses it: Mesh \"Mesh\" has no faces"},
    {"MissingBin", Source::Package, "glTF2/MissingBin/BoxTextured.gltf", 2,
     ": assimp refuses it: GLTF: could not open referenced file \"BoxTextured0.bin\""},
    {"RecursiveNodes", Source::Package, "glTF2/RecursiveNodes/RecursiveNodes.gltf", 2,
     "has recursive reference to itself"},
    {"SchemaFailure", Source::Package, "glTF2/SchemaFailures/sceneWrongType.gltf", 2,
     ": assimp refuses it: Member \"scene\" was not of type \"uint\""},
    {"NoScene", Source::Package, "glTF2/TestNoRootNode/NoScene.gltf", 2,
     ": assimp refuses it: GLTF: No scene"},
    {"SceneWithoutNodes", Source::Package, "glTF2/TestNoRootNode/SceneWithoutNodes.gltf", 2,
     ": no triangle to tour: it holds no mesh"},
    {"BoxWithInfinites", Source::Package, "glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb",
     2,
     ": no triangle to tour: mesh \"Mesh\": no triangle to draw, the mesh is left out: 12 "
     "triangles on 24 vertices that are not finite"},
    {"IncorrectVertexArrays", Source::Package, "glTF2/IncorrectVertexArrays/Cube.gltf", 0,
     ": warning: mesh \"Lines\": no triangle to draw, the mesh is left out: 18 points and lines"},
    {"EmptyStep", Source::Made, "empty.step", 2, ": the file is empty"},
    {"TextNamedStep", Source::Made, "text.step", 2,
     ": not a STEP file that Open CASCADE can read (another kind of file, or a damaged or "
     "truncated one)"},
    {"TruncatedStep", Source::Made, "truncated.step", 2,
     ": not a STEP file that Open CASCADE can read"},
    {"StepWithoutShape", Source::Made, "noshape.step", 2,
     ": no shape to tour: Open CASCADE reads the STEP file but finds no shape in it"},
    {"StepOfEdgesOnly", Source::Made, "edges.step", 2,
     ": no triangle to tour: part \"edges\" holds no face (only edges or points), it is left "
     "out"},
    {"StepWithAPartWithoutFaces", Source::Made, "wire.step", 0,
     " / wire\" holds no face (only edges or points), it is left out"},
    {"TruncatedIges", Source::Made, "truncated.iges", 2,
     ": no shape to tour: Open CASCADE reads the IGES file but finds no shape in it"},
    {"PictureNamedIges", Source::Made, "picture.iges", 2,
     ": not an IGES file that Open CASCADE can read"},
    {"BrepOfEdgesOnly", Source::Made, "edges.brep", 2,
     "\" holds no face (only edges or points), it is left out"},
    {"BrepWithAFaceThatDoesNotMesh", Source::Made, "unmeshable.brep", 0,
     "\": 1 of its 7 faces does not mesh and is left out"},
    {"BrepOfAFaceThatDoesNotMesh", Source::Made, "plane.brep", 2,
     "\": its face does not mesh, it is left out"},
    {"TruncatedBrep", Source::Made, "truncated.brep", 2,
     ": not a BREP file that Open CASCADE can read"},
    {"WarningQuotesAnEscape", Source::Made, "escape.obj", 0,
     ": warning: OBJ: failed to locate material \\u001b[31mred, creating new material"},
    {"BadNormals", Source::Package, "glTF2/BoxBadNormals-glTF-Binary/BoxBadNormals.glb", 0,
     ": warning: mesh \"Mesh\": 4 of 24 normals zero or not finite, recomputed from the "
     "triangles"},
};

// Makes the file of a Source::Made case and returns its path.
std::string MakeFile(const std::string& name) {
  const std::string path = ProcessTempPath("bad-" + name);
  // Clears what an earlier run may have left. For "missing.glb" this is the whole preparation,
  // since no branch below creates it; mkdir and mkfifo would also fail on a path that exists.
  std::remove(path.c_str());
  // A root node with two children, each holding one triangle mesh. Only the truncated and the
  // infinite GLB are written from it; the second mesh is the one that gets spoiled.
  glb::Model two;
  two.roots = {0};
  two.meshes = {importtest::Triangle("good"), importtest::Triangle("bad")};
  two.nodes = {glb::MakeNode("pair", {1, 2}), glb::MakeNode("good", {}, 0),
               glb::MakeNode("bad", {}, 1)};
  if (name == "empty.glb") {
    WriteFile(path, "");
  } else if (name == "folder.glb") {
    mkdir(path.c_str(), 0755);
  } else if (name == "pipe.glb") {
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would wait
    // forever. The program has to look at the kind of file before it opens it.
    mkfifo(path.c_str(), 0644);
  } else if (name == "picture.glb") {
    // The length is given because the bytes contain zeros: built from the bare literal, the string
    // would end at the first of them. It must be changed along with the literal.
    WriteFile(path, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\10\2\0\0\0", 29));
  } else if (name == "empty.step") {
    WriteFile(path, "");
  } else if (name == "text.step") {
    WriteFile(path, "solid box\n  facet normal 0 0 1\n");
  } else if (name == "picture.iges") {
    WriteFile(path, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\10\2\0\0\0", 29));
  } else if (name == "noshape.step") {
    // Well formed from start to end but with an empty DATA section, so the reader accepts the file
    // and the refusal has to come from the search for shapes.
    WriteFile(path,
              "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('nothing'),'2;1');\n"
              "FILE_NAME('noshape','2024-01-01T00:00:00',(''),(''),'','','');\n"
              "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\n"
              "DATA;\nENDSEC;\nEND-ISO-10303-21;\n");
  } else if (name == "edges.step" || name == "edges.brep" || name == "wire.step" ||
             name == "unmeshable.brep" || name == "plane.brep") {
    // The sample is chosen by the file name up to its dot, "wire" for "wire.step", so these file
    // names cannot be changed freely. The second argument repeats the prefix used for `path`.
    importtest::MakeCadSample({name.substr(0, name.find('.'))}, "bad-" + name);  // at `path`
  } else if (name == "truncated.step" || name == "truncated.iges" || name == "truncated.brep") {
    // The complete file gets a name of its own and is deleted as soon as its bytes are read, so
    // only the shortened copy is left for the caller to remove.
    const std::string whole = importtest::MakeCadSample({"gearbox"}, "whole-" + name);
    const std::string bytes = ReadFile(whole);
    std::remove(whole.c_str());
    // A BREP cut in half ends inside its table of shapes, where Open CASCADE's reader
    // reads on past the end and now and then builds edges of what it found (once in
    // thirty reads of the same bytes); cut at a quarter, inside the geometry, it always
    // refuses the file.
    const std::size_t kept = name == "truncated.brep" ? bytes.size() / 4 : bytes.size() / 2;
    WriteFile(path, bytes.substr(0, kept));
  } else if (name == "truncated.glb") {
    const std::string bytes = glb::Bytes(two);
    // Only the tail is missing: the GLB header at the front still states the full length, 20 bytes
    // more than the file now has.
    WriteFile(path, bytes.substr(0, bytes.size() - 20));
  } else if (name == "escape.obj") {
    WriteFile(path, "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl \x1b[31mred\nf 1 2 3\n");
  } else if (name == "lines.obj") {
    // Three vertices used by two lines and a point, with no face, so the file is read without
    // trouble but yields no triangle.
    WriteFile(path, "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\nl 2 3\np 1\n");
  } else if (name == "infinite.glb") {
    // Four vertices, of which only number 1 has an infinite coordinate, its x.
    two.meshes[1].positions = {0, 0, 0, std::numeric_limits<float>::infinity(), 0, 0, 0, 1, 0,
                               1, 1, 0};
    // The first triangle uses vertex 1 and must be left out; the second, 0 3 2, avoids it and
    // stays. That gives the "1 triangle on 1 vertex" of the expected warning and keeps the mesh
    // drawable, so the file is toured.
    two.meshes[1].indices = {0, 1, 2, 0, 3, 2};
    WriteFile(path, glb::Bytes(two));
  }
  return path;
}

class BadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFile, IsRefusedInOneLineOrToursWithAWarning) {
  const BadFileCase& c = GetParam();
  std::string path;
  if (c.source == Source::Package) {
    path = std::string(importtest::kTestModels) + c.file;
    // A missing package skips the case instead of failing it, so the suite can run without the
    // models. GTEST_SKIP returns from the test here.
    if (!Exists(path)) GTEST_SKIP() << "the test models are not installed: " << path;
  } else {
    path = MakeFile(c.file);
  }
  const importtest::ProgramResult result = RunRyxTour({"play", path, "--highlight"});
  // Deleted before the first assertion, because a failing ASSERT leaves the test at once and the
  // file would stay. std::remove also takes away the pipe and the empty folder, and its failure on
  // the missing file is ignored.
  if (c.source == Source::Made) std::remove(path.c_str());
  ASSERT_EQ(result.status, c.status) << result.err;
  // Nothing of the file reaches the terminal unescaped.
  EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
  const std::vector<std::string> lines = result.ErrLines();
  if (c.status == 2) {
    // Has to be an ASSERT: the checks below read lines[0], which does not exist if the program
    // printed nothing.
    ASSERT_EQ(lines.size(), 1u) << result.err;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix without scanning the line.
    EXPECT_EQ(lines[0].rfind(path + ": ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    // A refusal leaves standard output empty, so no tour had begun to report anything.
    EXPECT_EQ(result.out, "");
    return;
  }
  // Warnings beyond the expected one are accepted, as a library may add its own, but each line
  // must name the file. It is enough that one of them contains the expected text.
  bool warned = false;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.rfind(path + ": ", 0), 0u) << line;
    warned = warned || line.find(c.says) != std::string::npos;
  }
  EXPECT_TRUE(warned) << result.err;
  // An exit status of 0 is not enough: these two reports show that the tour of the mended model
  // ran to its end, and that the program counted as many live host objects after it as before.
  EXPECT_NE(result.out.find("Scene restored"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Host objects: as many live as before the tour."), std::string::npos)
      << result.out;
}

INSTANTIATE_TEST_SUITE_P(Import, BadFile, ::testing::ValuesIn(kBadFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

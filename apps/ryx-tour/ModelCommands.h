// `ryx-tour list MODEL` and `ryx-tour play MODEL`: model files toured without a
// scenario file. Exit statuses as for the other commands (Commands.h): a model that
// cannot be imported or a selection that chooses nothing is bad input (2), reported
// in one line naming the file and what is wrong.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Commands.h"
#include "import/ModelImport.h"
#include "import/ModelSelection.h"
#include "import/ReaderGuard.h"
#include "output/PictureOutput.h"
#include "scenario/ModelScenario.h"
#include "scenario/Scenario.h"

namespace ryxtour {

struct ModelRequest {
  std::string file;
  ModelSelection selection;
  ImportOptions import;
  ReaderLimits limits;  // the reader runs in a child process under these bounds
};

// The line that says which up axis the model was turned from, and why:
// "FILE: up axis +Z: STL files are Z up by convention (--up names another: …)". `list`
// and `play` print it on stderr unless --up names the axis.
std::string UpAxisLine(const ImportedModel& model);

// Reads `--deflection LINEAR[,ANGULAR]` into `options`: the tessellation's largest
// distance from the surface in the model's units and, optionally, its largest angle
// between neighbouring triangles in degrees (above 0, at most 90), both finite and
// positive. False, with `error` saying why, when the text is not that.
bool ParseDeflection(const std::string& text, ImportOptions* options, std::string* error);

// Prints the model's node tree: one line per node with its depth, the triangles in its
// subtree, its sphere (centre and radius, as a tour frames it) and its path, followed by
// "×N" when the node is one of N instances of a part or sub-assembly; the elements that
// `play` with the same selection tours are marked with "*".
int ListCommand(const ModelRequest& request);

struct PlayRequest {
  ModelRequest model;
  PlayOptions play;
  PlayTiming timing;
  bool frames = false;
  std::string trace;        // empty: no trace; "-": the trace on stdout, the summary on stderr
  PictureRequest pictures;  // the tour drawn to files as well (PictureOutput.h)
};

// The scenario `play` tours: the model imported, its elements chosen. False when the
// model cannot be imported or the selection chooses nothing, said on stderr.
bool LoadModelScenario(const PlayRequest& request, Scenario* scenario);

// Tours the model's elements and prints the human summary of `ryx-tour demo`. Exit 0
// when the tour toured every element, ended, and gave back the scene and every host
// object it took, 1 otherwise, 130 when Ctrl-C ended it. The trace file (`trace`) is
// opened before the tour plays (one that cannot be written is bad input) and written
// line by line as it plays.
int PlayCommand(const PlayRequest& request);

}  // namespace ryxtour

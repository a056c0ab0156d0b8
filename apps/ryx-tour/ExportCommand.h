// `ryx-tour export MODEL|SCENARIO --gltf OUT.glb|OUT.gltf --html OUT.html`: plays the
// tour in virtual time and writes it as a glTF 2.0 camera animation of the scene
// (output/GltfTour.h) and as one self-contained web page that plays it
// (output/TourPage.h). docs/export.md describes the files.
#pragma once

#include <string>

#include "ModelCommands.h"
#include "output/PictureOutput.h"

namespace ryxtour {

struct ExportRequest {
  std::string input;  // a scenario (.json, or "-" for standard input) or a model file
  // A model: the file, its elements and up axis (model.file is `input`).
  ModelRequest model;
  bool modelOptionsGiven = false;  // --select, --depth or --up: bad input for a scenario
  // The tour: for a model, as `play` plays it; for a scenario, each given option
  // replaces the file's.
  PlayOptions play;
  bool viewsGiven = false, orbitGiven = false, highlightGiven = false;
  std::string gltf;  // .glb or .gltf; empty: none
  std::string html;  // empty: none
  // Keys per second of the camera animation; 0: one per frame the tour draws (every
  // 34 ms tick).
  double fps = 0;
  // The pictures of the same run (--png, --gif, --sheet, ...), as `play` draws them.
  PictureRequest pictures;
};

// Exit 0 when every file asked for was written; 2 for bad input (no output asked for,
// an output name without a known extension or that cannot be written, an output that
// is the input or the other output, a model or scenario that cannot be read), said
// before the tour plays; 1 when the tour drew no
// frame or a file could not be written (nothing half-written is left); 130 on Ctrl-C.
int ExportCommand(const ExportRequest& request);

}  // namespace ryxtour

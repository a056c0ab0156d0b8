// The picture options of the commands that play a tour (run, demo, and any other that
// takes them), for main.cpp: the command-line library stays the executable's alone.
#pragma once

#include <CLI/CLI.hpp>

#include "output/PictureOutput.h"

namespace ryxtour {

// Adds --png, --gif, --sheet, --size, --fps and --edges to `command`, writing into
// `request` (checked when the command runs: OpenRecorder).
inline void AddPictureOptions(CLI::App* command, PictureRequest& request) {
  render::PictureOptions& o = request.options;
  command->add_option("--png", o.pngDir, "write the frames as numbered PNG files into DIR")
      ->option_text("DIR");
  command->add_option("--gif", o.gifPath, "write the tour as an animated GIF")->option_text("FILE");
  command
      ->add_option("--sheet", o.sheetPath,
                   "write a contact sheet: each element's framed view, labelled (PNG)")
      ->option_text("FILE");
  command->add_option("--size", request.size, "picture size (default 640x480)")->option_text("WxH");
  command->add_option("--fps", o.fps, "frames per second of --png and --gif (default 15)")
      ->option_text("N");
  command->add_flag("--edges", o.edges, "draw the edges of every shaded part");
}

}  // namespace ryxtour

// The picture options of the commands that play a tour (run, demo, and any other that
// takes them), for main.cpp: the command-line library stays the executable's alone.
#pragma once

#include <CLI/CLI.hpp>

#include "output/PictureOutput.h"

namespace ryxtour {

// Adds --png, --gif, --video, --sheet, --sheet-views, --size, --fps, --quality, --dither
// and --edges to `command`, writing into `request` (checked when the command runs:
// OpenRecorder).
inline void AddPictureOptions(CLI::App* command, PictureRequest& request) {
  render::PictureOptions& o = request.options;
  command->add_option("--png", o.pngDir, "write the frames as numbered PNG files into DIR")
      ->option_text("DIR");
  command->add_option("--gif", o.gifPath, "write the tour as an animated GIF")->option_text("FILE");
  command
      ->add_option("--video", request.videoPath,
                   "write the tour as a video: .mp4 or .mkv (H.264), .webm (VP9); width and "
                   "height must be even")
      ->option_text("FILE");
  command
      ->add_option("--sheet", o.sheetPath,
                   "write a contact sheet: each element's framed view, labelled (PNG)")
      ->option_text("FILE");
  command->add_flag("--sheet-views", o.sheetAllViews,
                    "standard-views tour: a sheet cell for each of the seven views of each "
                    "element");
  command->add_option("--size", request.size, "picture size (default 640x480)")->option_text("WxH");
  command->add_option("--fps", o.fps, "frames per second of --png, --gif and --video (default 15)")
      ->option_text("N");
  command
      ->add_option("--quality", request.quality,
                   "the video's constant quality: 0 (lossless) to 51 (worst), as x264's CRF "
                   "(default 23; 18 looks as the frames, 28 is half the size)")
      ->option_text("CRF");
  command->add_flag("--dither", o.gif.dither,
                    "dither the GIF's colours (smoother gradients, a larger file)");
  command->add_flag("--edges", o.edges, "draw the edges of every shaded part");
}

}  // namespace ryxtour

// The command line of `ryx-tour export`, for main.cpp: the command-line library stays
// the executable's alone.
#pragma once

#include <CLI/CLI.hpp>

#include <climits>
#include <string>

#include "ExportCommand.h"
#include "import/ReaderGuard.h"
#include "import/UpAxis.h"
#include "output/PictureOptionsCli.h"

namespace ryxtour {

// The options of `export`, written into `request` and `up` (the model's up axis as
// given, checked by `upAxis`); FinishExportOptions completes the request once the line
// is parsed.
inline CLI::App* AddExportCommand(CLI::App& app, ExportRequest& request, std::string& up,
                                  const CLI::Validator& upAxis) {
  // The options are bound to `request` and `up` by reference and filled in during parsing, so both
  // must outlive the returned command.
  CLI::App* command = app.add_subcommand(
      "export",
      "write a tour as a glTF camera animation of the scene (--gltf) and as one web page "
      "that plays it (--html)");
  command
      ->add_option("FILE", request.input,
                   "a model file, or a scenario (.json; \"-\": standard input)")
      ->required();
  command->add_option("--gltf", request.gltf, "write the glTF file (.glb binary, .gltf JSON)")
      ->option_text("OUT");
  command->add_option("--html", request.html, "write the web page that plays the tour")
      ->option_text("OUT.html");
  CLI::Option* views = command->add_flag("--views", request.play.views, "the standard-views tour");
  // Recorded apart from the play options: for a model it asks for what is already the default,
  // while for a scenario it replaces the file's mode.
  command->add_flag("--orbit", request.orbitGiven, "the orbit tour (a model's default)")
      ->excludes(views);
  command->add_flag("--highlight", request.play.highlight,
                    "show the element in focus, the rest ghosted");
  // The pointer is kept so that --depth can exclude it: the elements are chosen by name or by
  // depth, not both.
  CLI::Option* select =
      command
          ->add_option("--select", request.model.selection.patterns,
                       "a model: tour the nodes of this name or path, or matching this glob "
                       "(repeatable)")
          ->option_text("NAME");
  command
      ->add_option("--depth", request.model.selection.depth,
                   "a model: tour the nodes at depth N that hold geometry")
      ->option_text("N")
      ->check(CLI::Range(0, INT_MAX))
      ->excludes(select);
  // Stored as text and checked while parsing; FinishExportOptions turns it into an axis
  // afterwards.
  command
      ->add_option("--up", up,
                   "a model: the file's up axis, x, y or z, or with a sign (-z); by default the "
                   "one the file says, or its format's")
      ->check(upAxis)
      ->option_text("AXIS");
  command
      ->add_option("--import-timeout", request.model.limits.seconds,
                   "a model: give up reading it after SECONDS of wall-clock time (default " +
                       Number(kDefaultReaderSeconds) + ")")
      ->option_text("SECONDS");
  // --fps is the pictures' option: with it the animation's keys come at that rate too.
  AddPictureOptions(command, request.pictures);
  command->footer(
      "--fps N also gives the camera animation N keys per second (without it: one per frame "
      "the tour draws, every 34 ms). The files and their conventions: docs/export.md.");
  return command;
}

inline void FinishExportOptions(const CLI::App& command, ExportRequest& request,
                                const std::string& up) {
  // Empty means that --up was not given and the import's default stands. The result needs no test
  // here, as the validator has already passed the text.
  if (!up.empty()) ParseUpAxis(up, &request.model.import.up);
  // Each count is how often the option was given, so two --select and one --up make 3, which is
  // above 0. CLI11 throws for a name the command does not have, so these must match the names in
  // AddExportCommand.
  request.modelOptionsGiven = command.count("--select") + command.count("--depth") +
                                  command.count("--up") + command.count("--import-timeout") >
                              0;
  // Copied because a scenario is changed by the "given" flags alone, while a model is played from
  // `play`.
  request.viewsGiven = request.play.views;
  request.highlightGiven = request.play.highlight;
  // Only a rate that was typed is taken over. Otherwise `fps` stays 0, one key per frame, whatever
  // rate the pictures use by default.
  if (command.count("--fps") > 0) request.fps = request.pictures.options.fps;
}

}  // namespace ryxtour

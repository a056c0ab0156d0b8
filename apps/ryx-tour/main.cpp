// ryx-tour: plays guided camera tours on the host layer. This file only parses the
// command line; the work is done by ryxtour_core (Commands.h).
#include <CLI/CLI.hpp>

#include "Commands.h"

int main(int argc, char** argv) {
  CLI::App app{
      "ryx-tour: plays guided camera tours of the objects of a scenario file on the "
      "host layer, and traces what happens"};
  app.set_version_flag("--version", ryxtour::VersionText());
  app.require_subcommand(1);

  bool demoRealtime = false;
  CLI::App* demo = app.add_subcommand("demo", "play the bundled example scenario");
  demo->add_flag("--realtime", demoRealtime, "play at wall-clock speed, showing progress live");

  std::string scenario, trace;
  bool frames = false, realtime = false;
  CLI::App* run = app.add_subcommand("run", "play a scenario and write its trace (JSON lines)");
  run->add_option("SCENARIO", scenario, "the scenario file (JSON)")->required();
  run->add_option("--trace", trace, "write the trace to FILE (\"-\": standard output)")
      ->option_text("FILE");
  run->add_flag("--frames", frames, "add one frame line per frame drawn");
  run->add_flag("--realtime", realtime, "play at wall-clock speed instead of virtual time");

  std::string checked;
  CLI::App* check = app.add_subcommand("check", "read and validate a scenario only");
  check->add_option("SCENARIO", checked, "the scenario file (JSON)")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? ryxtour::kExitOk : ryxtour::kExitBadInput;
  }
  if (*demo) return ryxtour::DemoCommand(demoRealtime);
  if (*run) return ryxtour::RunCommand(scenario, trace, frames, realtime);
  return ryxtour::CheckCommand(checked);
}

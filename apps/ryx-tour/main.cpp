// ryx-tour: plays guided camera tours on the host layer. This file only parses the
// command line; the work is done by ryxtour_core (Commands.h).
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "CliRefusal.h"
#include "Commands.h"
#include "ExportOptionsCli.h"
#include "HelpFormatter.h"
#include "ModelCommands.h"
#include "NewCommand.h"
#include "ViewCommand.h"
#include "output/PictureOptionsCli.h"

namespace {

// --realtime, --until and --speed of the commands that play a tour on their own.
void AddTimingOptions(CLI::App* command, ryxtour::PlayTiming& timing, const char* realtime) {
  // The options keep references into `timing` and fill it during the parse, so it must outlive the
  // parse, as the locals of RunProgram do.
  command->add_flag("--realtime", timing.realtime, realtime);
  // The callback records that the option was given: 0 is a valid end time, so the value alone
  // could not tell.
  command
      ->add_option("--until", timing.untilSeconds,
                   "end the run at SECONDS of tour time (0 to 3600), in place of the "
                   "scenario's \"until\"")
      ->option_text("SECONDS")
      ->each([&timing](const std::string&) { timing.hasUntil = true; });
  command
      ->add_option("--speed", timing.speed,
                   "with --realtime: play FACTOR times as fast as the wall clock (> 0)")
      ->option_text("FACTOR");
}

// --up's values (UpAxis.h).
CLI::Validator UpAxisValidator() {
  // An empty string means success to CLI11, and any other string is the error shown. The axis
  // parsed here is thrown away; RunProgram parses the accepted text again after the parse.
  return CLI::Validator(
      [](std::string& value) {
        ryxtour::UpAxis up;
        if (ryxtour::ParseUpAxis(value, &up)) return std::string();
        return "unknown up axis \"" + value + "\" (expected " + ryxtour::kUpAxisChoices + ")";
      },
      "AXIS");
}

// The first argument that is no option names the command: CLI11 would only say that
// one is required. An unknown option before it is named as well.
bool NamesUnknownCommand(const CLI::App& app, int argc, char** argv) {
  // Index 0 is the program's name. The scan ends at the first argument that is neither a known
  // option nor empty of meaning for this check: what follows a command belongs to that command.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // After "--" nothing is an option any more, so the rest is left to CLI11.
    if (arg == "--") return false;
    if (!arg.empty() && arg[0] == '-') {
      // Before the command only the program's own options (--help, --version) are known.
      const std::vector<std::string> known = ryxtour::CliRefusal::OptionNames(app, nullptr);
      // The value is cut off before the comparison: "--foo=3" is looked up, and reported, as
      // "--foo".
      const std::string flag = arg.substr(0, arg.find('='));
      if (std::find(known.begin(), known.end(), flag) != known.end()) continue;
      std::string nearest;
      // Builds ": did you mean A or B"; the question mark is added in the message, and only when
      // there is at least one suggestion.
      for (const std::string& name : ryxtour::NearestNames(flag, known))
        nearest += (nearest.empty() ? ": did you mean " : " or ") + name;
      std::fprintf(stderr, "ryx-tour: unknown option \"%s\"%s%s (see ryx-tour --help)\n",
                   flag.c_str(), nearest.c_str(), nearest.empty() ? "" : "?");
      return true;
    }
    // CLI11's own name check decides, so this scan and the parse agree on what a command is.
    if (!app.get_subcommands([&arg](const CLI::App* c) { return c->check_name(arg); }).empty())
      return false;
    std::string names;
    // With a filter, get_subcommands goes through the commands registered, not those parsed;
    // nothing has been parsed yet, so the unfiltered call would give an empty list.
    for (const CLI::App* c : app.get_subcommands([](const CLI::App*) { return true; }))
      names += (names.empty() ? "" : ", ") + c->get_name();
    std::fprintf(stderr,
                 "ryx-tour: unknown command \"%s\" (the commands: %s; see ryx-tour --help)\n",
                 arg.c_str(), names.c_str());
    return true;
  }
  // No argument at all, or only known options: the parse answers these, with the help, the version
  // or the complaint that a command is missing.
  return false;
}

// Parses the command line and runs the command; returns its exit status.
int RunProgram(int argc, char** argv) {
  // The function declares every command with the locals its options write to, parses once, then
  // runs the one command that was named. Those locals must stay in this scope, since CLI11 holds
  // references to them until the parse is done. Texts that need more than a simple conversion
  // (--up, --deflection, --size) are kept as strings and interpreted after the parse.
  CLI::App app{
      "ryx-tour: plays guided camera tours of the objects of a scenario file, or of the "
      "parts of a model file, on the host layer, and traces what happens"};
  // Set before the subcommands are added: they take the formatter over from the app.
  app.formatter(std::make_shared<ryxtour::HelpFormatter>());
  app.set_version_flag("--version", ryxtour::VersionText());
  // Exactly one command is accepted, which is what lets the chain of tests at the end treat the
  // last command as the only one left.
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 success; 1 failure (a tour start the controller refuses among them); "
      "2 bad input (one line on standard error naming the file, the place and what is "
      "wrong); 130 interrupted, 143 terminated, 129 hung up (SIGINT, SIGTERM or SIGHUP "
      "ends the tour through the controller, giving the scene back, writes the summary "
      "and completes the pictures; a second signal ends the program at once).\n"
      "Reference: docs/cli.md (the commands), docs/scenario.md (scenario files), "
      "docs/trace.md (the trace).");

  ryxtour::PlayTiming demoTiming;
  ryxtour::PictureRequest demoPictures;
  CLI::App* demo = app.add_subcommand("demo", "play the bundled example scenario");
  AddTimingOptions(demo, demoTiming, "play on the wall clock, showing progress live");
  ryxtour::AddPictureOptions(demo, demoPictures);

  std::string scenario;
  ryxtour::RunRequest runRequest;
  CLI::App* run = app.add_subcommand("run", "play a scenario and write its trace (JSON lines)");
  run->add_option("SCENARIO", scenario, "the scenario file (JSON; \"-\": standard input)")
      ->required();
  run->add_option("--trace", runRequest.trace,
                  "write the trace to FILE as the tour plays (\"-\": standard output)")
      ->option_text("FILE");
  run->add_flag("--frames", runRequest.frames, "add one frame line per frame drawn");
  AddTimingOptions(run, runRequest.timing,
                   "play on the wall clock instead of virtual time (progress on standard "
                   "error when it is a terminal)");
  ryxtour::AddPictureOptions(run, runRequest.pictures);

  // An empty `viewSize` later means that --size was not given, which leaves the width and height
  // that ViewOptions starts with.
  std::string viewed, viewSize;
  ryxtour::ViewOptions viewOptions;
  bool viewStandard = false;
  CLI::App* view = app.add_subcommand(
      "view", "play a scenario's tour, or a model's (highlighted), live in a window");
  view->add_option("FILE", viewed,
                   "the scenario file (.json; \"-\": standard input) or a model file")
      ->required();
  view->add_flag("--views", viewStandard, "a model: the standard-views tour");
  view->add_option("--size", viewSize, "window size (default: the viewer's)")->option_text("WxH");
  view->add_flag("--edges", viewOptions.edges, "draw the edges of every shaded part");
  view->footer(
      "Keys: space pause/play (after the end: play again), right/left next/previous "
      "element, Home back to the start, 1 to 7 that focus, Esc end the tour, h or ? the "
      "keys. Paused or ended, the mouse looks around: left drag turns about the focus, "
      "right drag moves across, the wheel zooms; play gives the tour its camera back. "
      "Closing the window ends the tour.");

  std::vector<std::string> checked;
  CLI::App* check = app.add_subcommand("check", "read and validate scenarios only");
  check->add_option("SCENARIO", checked, "the scenario files (JSON; \"-\": standard input)")
      ->required();

  // The argument is optional: without it the parse leaves this value in place.
  std::string starter = "orbit";
  CLI::App* newScenario = app.add_subcommand("new", "print a commented starter scenario to edit");
  newScenario->add_option("TOUR", starter, "the tour: orbit (the default) or views")
      ->check(CLI::IsMember({"orbit", "views"}));

  // Model files: `list` and `play` share the choice of elements.
  ryxtour::ModelRequest listed;
  CLI::App* list = app.add_subcommand("list", "print the node tree of a model file");
  ryxtour::PlayRequest played;
  CLI::App* play =
      app.add_subcommand("play",
                         "tour the parts of a model file (STEP, IGES, BREP through Open "
                         "CASCADE; glTF, OBJ, STL, PLY, COLLADA, FBX, 3MF, IFC and every "
                         "other format assimp reads)");
  std::string listedUp, playedUp;
  std::string listedDeflection, playedDeflection, viewedDeflection;
  const char* const deflectionHelp =
      "STEP, IGES, BREP: triangles within LINEAR (model units) of the surface and, when "
      "given, within ANGULAR degrees of each other (default: 0.1% of the model's "
      "diagonal, 20 degrees)";
  view->add_option("--deflection", viewedDeflection, deflectionHelp)
      ->option_text("LINEAR[,ANGULAR]");
  // Gives `list` and `play` the same model options, each bound to its own locals. The tuples hold
  // pointers, so although they are copied into the loop, the options still write to the variables
  // declared above. An option added here appears in both commands.
  for (auto [command, request, up, deflection] :
       {std::make_tuple(list, &listed, &listedUp, &listedDeflection),
        std::make_tuple(play, &played.model, &playedUp, &playedDeflection)}) {
    command->add_option("--deflection", *deflection, deflectionHelp)
        ->option_text("LINEAR[,ANGULAR]");
    command->add_option("MODEL", request->file, "the model file")->required();
    // The option is kept so that --depth can exclude it: nodes are chosen by name or by depth, not
    // both.
    CLI::Option* select =
        command
            ->add_option("--select", request->selection.patterns,
                         "tour the nodes of this name or path, or matching this glob "
                         "(repeatable; `list` shows names and paths)")
            ->option_text("NAME");
    // The range check refuses a negative depth while parsing, before a model is read.
    command
        ->add_option("--depth", request->selection.depth,
                     "tour the nodes at depth N (the root's is 0) that hold geometry")
        ->option_text("N")
        ->check(CLI::Range(0, INT_MAX))
        ->excludes(select);
    command
        ->add_option("--up", *up,
                     "the file's up axis: x, y or z, or with a sign (-z); by default "
                     "the one the file says, or its format's (the choice is printed)")
        ->check(UpAxisValidator())
        ->option_text("AXIS");
    command
        ->add_option("--import-timeout", request->limits.seconds,
                     "give up reading the model after SECONDS of wall-clock time (default " +
                         ryxtour::Number(ryxtour::kDefaultReaderSeconds) + ")")
        ->option_text("SECONDS");
  }
  // Kept so that --orbit can exclude it below.
  CLI::Option* views =
      play->add_flag("--views", played.play.views, "the standard-views tour (seven views each)");
  // The orbit tour is what plays when `views` is false, so this value decides nothing. The flag
  // lets the user name the default and makes it an error to ask for both tours.
  bool orbit = false;
  play->add_flag("--orbit", orbit, "the orbit tour (the default)")->excludes(views);
  play->add_flag("--highlight", played.play.highlight,
                 "show the element in focus, the rest of the model ghosted");
  play->add_flag("--loop", played.play.loop, "loop the tour; it ends after its second round");
  AddTimingOptions(play, played.timing, "play on the wall clock, showing progress live");
  play->add_flag("--frames", played.frames, "add one frame line per frame drawn to the trace");
  ryxtour::AddPictureOptions(play, played.pictures);
  play->add_option("--trace", played.trace,
                   "also write the trace to FILE (\"-\": standard output, the summary then "
                   "going to standard error)")
      ->option_text("FILE");

  ryxtour::ExportRequest exported;
  std::string exportedUp;
  // `exportedUp` is filled by the parse and handed to FinishExportOptions afterwards, so it has to
  // live here beside the request.
  CLI::App* exportTour = ryxtour::AddExportCommand(app, exported, exportedUp, UpAxisValidator());
  std::string exportedDeflection;
  // Declared here rather than in AddExportCommand, so its text is also interpreted here, after
  // FinishExportOptions.
  exportTour->add_option("--deflection", exportedDeflection, deflectionHelp)
      ->option_text("LINEAR[,ANGULAR]");

  // This has to come after the last command is added, since it searches `app` for names, and
  // before the parse, whose own message for an unknown command would be less helpful.
  if (NamesUnknownCommand(app, argc, argv)) return ryxtour::kExitBadInput;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version come this way too, as successes.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      // Prints the help or version text that the exception stands for; its return value is not
      // needed, as the status is fixed on the next line.
      app.exit(e);
      return ryxtour::kExitOk;
    }
    // The refusal is built as one line, in place of CLI11's own error output, to keep to the
    // promise in the help's footer for status 2.
    std::fprintf(stderr, "%s\n", ryxtour::CliRefusal::Line(app, e).c_str());
    return ryxtour::kExitBadInput;
  }
  // An App tested as a bool says whether it was named on the command line.
  if (*demo) return ryxtour::DemoCommand(demoTiming, demoPictures);
  if (*newScenario) return ryxtour::NewCommand(starter);
  std::string error;
  if (*list) {
    // The result can be ignored because UpAxisValidator has already refused any text that
    // ParseUpAxis does not take. An empty string means the option was not given, and the request
    // keeps its default.
    if (!listedUp.empty()) ryxtour::ParseUpAxis(listedUp, &listed.import.up);
    // Unlike --up, --deflection has no validator, so a malformed value first shows here, where
    // `error` is filled and the program ends as for any other bad input.
    if (!listedDeflection.empty() &&
        !ryxtour::ParseDeflection(listedDeflection, &listed.import, &error))
      return ryxtour::Say(error, ryxtour::kExitBadInput);
    return ryxtour::ListCommand(listed);
  }
  if (*play) {
    // The same two steps as for `list`, on the model request nested in the play request.
    if (!playedUp.empty()) ryxtour::ParseUpAxis(playedUp, &played.model.import.up);
    if (!playedDeflection.empty() &&
        !ryxtour::ParseDeflection(playedDeflection, &played.model.import, &error))
      return ryxtour::Say(error, ryxtour::kExitBadInput);
    return ryxtour::PlayCommand(played);
  }
  if (*exportTour) {
    // Completes the request from the parsed command before the deflection is added to it.
    ryxtour::FinishExportOptions(*exportTour, exported, exportedUp);
    if (!exportedDeflection.empty() &&
        !ryxtour::ParseDeflection(exportedDeflection, &exported.model.import, &error))
      return ryxtour::Say(error, ryxtour::kExitBadInput);
    // FinishExportOptions is not handed the deflection text, so the mark that model options were
    // given is completed here. The old value is kept in the "or": other options may have set it
    // already.
    exported.modelOptionsGiven = exported.modelOptionsGiven || !exportedDeflection.empty();
    return ryxtour::ExportCommand(exported);
  }
  if (*run) return ryxtour::RunCommand(scenario, runRequest);
  if (*view) {
    // Checked before the file is looked at, so a bad size is refused for scenarios and models
    // alike.
    if (!viewSize.empty() && !ryxtour::ParseSize(viewSize, &viewOptions.width, &viewOptions.height))
      return ryxtour::Say("the window size \"" + viewSize + "\" is not WIDTHxHEIGHT",
                          ryxtour::kExitBadInput);
    // The name alone decides, without opening the file: standard input or an ending in ".json" is
    // a scenario, anything else a model. The length test must come first, because size() - 5 would
    // wrap round for a shorter name and compare would throw.
    const bool isScenario =
        viewed == ryxtour::kStandardInput ||
        (viewed.size() >= 5 && viewed.compare(viewed.size() - 5, 5, ".json") == 0);
    // --views and --deflection are read only after this point, for models.
    if (isScenario) return ryxtour::ViewCommand(viewed, viewOptions);
    // A model is viewed by way of a play request: it is filled as `play` would fill it, turned
    // into a scenario, then shown like one. `view` has no --up, so the request's default axis
    // stands.
    ryxtour::PlayRequest model;
    model.model.file = viewed;
    if (!viewedDeflection.empty() &&
        !ryxtour::ParseDeflection(viewedDeflection, &model.model.import, &error))
      return ryxtour::Say(error, ryxtour::kExitBadInput);
    // Highlighting is not a choice here, unlike in `play`, where it takes --highlight.
    model.play.highlight = true;
    model.play.views = viewStandard;
    // Hides the outer string `scenario`, the argument of `run`, to the end of this block.
    ryxtour::Scenario scenario;
    if (!ryxtour::LoadModelScenario(model, &scenario)) return ryxtour::kExitBadInput;
    return ryxtour::ViewScenario(scenario, viewOptions);
  }
  // Only `check` is left: the parse let exactly one command through and the others have returned.
  return ryxtour::CheckCommand(checked);
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (`ryx-tour run … | head -1`) is a write error that ends the
  // run, not a signal that kills the program with its pictures half-written.
  std::signal(SIGPIPE, SIG_IGN);
  // The command's status goes through the last flush, whose result is the exit status of the
  // process.
  return ryxtour::FlushStandardOutput(RunProgram(argc, argv));
}

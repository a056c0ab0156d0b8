// CLI11's refusals as ryx-tour's own one line of bad input: "ryx-tour: COMMAND: what is
// wrong (see ryx-tour COMMAND --help)", an unknown option with the nearest ones the
// command has, on standard error, exit status 2. CLI11 itself prints two lines without
// the program's name.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "import/NearestNames.h"

namespace ryxtour {

class CliRefusal {
 public:
  // The command line that `app` refused with `error` (the commands are its subcommands).
  static std::string Line(const CLI::App& app, const CLI::Error& error) {
    const CLI::App* command = Command(app);
    const std::string name = command != nullptr ? command->get_name() : "";
    std::string what = OneLine(error.what());
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
      what = Unexpected(app, command);
    } else if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
      what = NotConverted(what);
    } else if (command == nullptr && what == "A subcommand is required") {
      what = "a command is required";
    }
    const std::string help = name.empty() ? "ryx-tour --help" : "ryx-tour " + name + " --help";
    return "ryx-tour: " + (name.empty() ? "" : name + ": ") + what + " (see " + help + ")";
  }

  // "--until" and the like: every long and short name of `command`'s options, and of
  // the program's own (--help, --version).
  static std::vector<std::string> OptionNames(const CLI::App& app, const CLI::App* command) {
    std::vector<std::string> names;
    for (const CLI::App* owner : {command, &app}) {
      if (owner == nullptr) continue;
      for (const CLI::Option* option : owner->get_options()) {
        for (const std::string& l : option->get_lnames())
          names.push_back("--" + l);
        for (const std::string& s : option->get_snames())
          names.push_back("-" + s);
      }
    }
    return names;
  }

 private:
  // The command given, if CLI11 got that far.
  static const CLI::App* Command(const CLI::App& app) {
    for (const CLI::App* c : app.get_subcommands([](const CLI::App*) { return true; }))
      if (c->parsed()) return c;
    return nullptr;
  }

  static std::string OneLine(std::string text) {
    for (char& c : text)
      if (c == '\n' || c == '\r') c = ' ';
    while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
      text.pop_back();
    return text;
  }

  static std::string Quoted(const std::string& text) { return "\"" + OneLine(text) + "\""; }

  // What CLI11 left over: the first unknown option, with the nearest names the command
  // knows, or the first argument too many.
  static std::string Unexpected(const CLI::App& app, const CLI::App* command) {
    std::vector<std::string> left = app.remaining(true);
    if (left.empty()) return "unexpected arguments";
    for (const std::string& arg : left) {
      if (arg.size() < 2 || arg[0] != '-') continue;
      const std::string flag = arg.substr(0, arg.find('='));
      std::string line = "unknown option " + Quoted(flag);
      std::string nearest;
      for (const std::string& name : NearestNames(flag, OptionNames(app, command)))
        nearest += (nearest.empty() ? "" : " or ") + name;
      if (!nearest.empty()) line += ": did you mean " + nearest + "?";
      return line;
    }
    return "unexpected argument " + Quoted(left.front()) +
           (left.size() > 1 ? " (and " + std::to_string(left.size() - 1) + " more)" : "");
  }

  // "Could not convert: --until = abc" → "--until "abc" is not a number".
  static std::string NotConverted(const std::string& what) {
    const std::string lead = "Could not convert: ";
    const std::size_t equals = what.find(" = ");
    if (what.rfind(lead, 0) != 0 || equals == std::string::npos) return what;
    return what.substr(lead.size(), equals - lead.size()) + " " +
           Quoted(what.substr(equals + 3)) + " is not a number";
  }
};

}  // namespace ryxtour

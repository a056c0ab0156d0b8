// The help text of ryx-tour in 80 columns: CLI11 prints each description on one line,
// however long, so this formatter breaks descriptions, footers and the program's
// description between words, continuing under the description's column.
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <sstream>
#include <string>

namespace ryxtour {

class HelpFormatter : public CLI::Formatter {
 public:
  static constexpr std::size_t kColumns = 80;

  // Each line of `text` broken between words into lines of fewer than `width`
  // columns; a word longer than a line stands on its own. Line ends are kept.
  static std::string Wrap(const std::string& text, std::size_t width) {
    std::string out;
    std::istringstream lines(text);
    for (std::string given; std::getline(lines, given);) {
      std::istringstream words(given);
      std::string line;
      for (std::string word; words >> word;) {
        if (!line.empty() && line.size() + 1 + word.size() >= width) {
          out += line + "\n";
          line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
      }
      out += line + "\n";
    }
    if (!text.empty() && text.back() != '\n') out.pop_back();
    return out;
  }

  std::string make_option_desc(const CLI::Option* option) const override {
    return Wrap(CLI::Formatter::make_option_desc(option), DescriptionWidth());
  }
  std::string make_subcommand(const CLI::App* sub) const override {
    std::stringstream out;
    CLI::detail::format_help(out, sub->get_display_name(true),
                             Wrap(sub->get_description(), DescriptionWidth()), get_column_width());
    return out.str();
  }
  std::string make_description(const CLI::App* app) const override {
    return Wrap(CLI::Formatter::make_description(app), kColumns);
  }
  std::string make_footer(const CLI::App* app) const override {
    return Wrap(CLI::Formatter::make_footer(app), kColumns);
  }

 private:
  std::size_t DescriptionWidth() const { return kColumns - get_column_width(); }
};

}  // namespace ryxtour

#include "scenario/PathText.h"

#include <string_view>

#include "import/NodeNames.h"

namespace ryxtour {

std::string PathText(const Scenario& scenario, const std::vector<int>& path) {
  const std::string_view separator = kPathSeparator;
  const std::string_view nullElement = "-";
  std::string text;
  for (int rep : path) {
    const std::string_view name =
        rep < 0 ? nullElement : std::string_view(scenario.reps[static_cast<std::size_t>(rep)].name);
    // The reps of a model are named by their whole paths: a name that goes on from the
    // text so far is the text so far, one element longer.
    const bool extends = !text.empty() && name.size() > text.size() + separator.size() &&
                         name.compare(0, text.size(), text) == 0 &&
                         name.compare(text.size(), separator.size(), separator) == 0;
    if (extends) {
      text.assign(name);
      continue;
    }
    if (!text.empty()) text += separator;
    text += name;
  }
  return text;
}

}  // namespace ryxtour

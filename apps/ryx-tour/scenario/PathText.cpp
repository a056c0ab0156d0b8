#include "scenario/PathText.h"

#include <string_view>

#include "import/NodeNames.h"

namespace ryxtour {

std::string RepName(const Scenario& scenario, int rep) {
  std::vector<int> up;
  std::size_t bytes = 0;
  for (int at = rep; at >= 0; at = scenario.reps[static_cast<std::size_t>(at)].nameParent) {
    up.push_back(at);
    bytes += scenario.reps[static_cast<std::size_t>(at)].nameBytes + kPathSeparatorBytes;
  }
  std::string name;
  name.reserve(bytes);
  for (std::size_t k = up.size(); k-- > 0;) {
    name += scenario.OwnName(up[k]);
    if (k > 0) name += kPathSeparator;
  }
  return name;
}

const std::string& RepNames::Of(int rep) {
  const int parent = scenario_.reps[static_cast<std::size_t>(rep)].nameParent;
  while (!chain_.empty() && chain_.back().first != parent)
    chain_.pop_back();
  if (parent < 0 || chain_.empty()) {
    text_ = RepName(scenario_, rep);
    chain_.clear();
  } else {
    text_.resize(chain_.back().second);
    text_.append(kPathSeparator).append(scenario_.OwnName(rep));
  }
  chain_.emplace_back(rep, text_.size());
  return text_;
}

std::string PathText(const Scenario& scenario, const std::vector<int>& path) {
  const std::string_view separator = kPathSeparator;
  const std::string_view nullElement = "-";
  std::string text;
  // The text so far is the whole name of the rep before (`previous`): a rep named
  // after it then goes on from it by its own part, its whole name left unmade (a
  // deep path's names, each as long as the path, are not built one by one).
  bool textIsName = false;
  int previous = -1;
  for (int rep : path) {
    if (rep >= 0 && textIsName && !text.empty()) {
      const RepDef& def = scenario.reps[static_cast<std::size_t>(rep)];
      if (def.nameParent == previous && def.nameBytes > 0) {
        text.append(separator).append(scenario.OwnName(rep));
        previous = rep;
        continue;
      }
    }
    const std::string whole = rep < 0 ? std::string() : RepName(scenario, rep);
    const std::string_view name = rep < 0 ? nullElement : std::string_view(whole);
    // The reps of a model are named by their whole paths: a name that goes on from the
    // text so far is the text so far, one element longer.
    const bool extends = !text.empty() && name.size() > text.size() + separator.size() &&
                         name.compare(0, text.size(), text) == 0 &&
                         name.compare(text.size(), separator.size(), separator) == 0;
    if (extends) {
      text.assign(name);
      textIsName = true;
    } else {
      textIsName = text.empty() && rep >= 0;
      if (!text.empty()) text += separator;
      text += name;
    }
    previous = rep;
  }
  return text;
}

}  // namespace ryxtour

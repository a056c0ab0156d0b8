// JSON text to documents, refusing what no scenario can be, and reading large arrays
// an element at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ryxtour {

// Deepest nesting of arrays and objects a scenario file may have.
constexpr int kMaxJsonDepth = 1000;

// Refuses (ScenarioError, with the pointer of the place) text that is not JSON (a
// comment, which JSON does not have, with a message that says so), nesting deeper than
// kMaxJsonDepth, numbers that are not finite and objects that give a key twice. The
// check runs on an explicit stack of its own and builds no tree; the depth is checked
// as each array or object opens, so no input, however deep, grows the call stack.
void CheckJsonText(const std::string& text);

// Checks `text` as CheckJsonText does and parses it whole.
nlohmann::json ParseJsonDocument(const std::string& text);

// A checked JSON text, held as a tree except for its large arrays: those stay in the
// text and are read one element at a time, so that reading a file of a million
// elements holds one element's tree at a time, not the million.
class JsonDocument {
 public:
  // Checks `text` (as CheckJsonText; the first fault of the text is refused before
  // anything is read), and reads the tree of all but the arrays found at the JSON
  // pointers `large`; a value of another type at one of them is read into the tree as
  // any other. `text` must outlive the document.
  JsonDocument(const std::string& text, const std::vector<std::string>& large);

  // The tree, in which each large array is empty.
  const nlohmann::json& Root() const { return root_; }

  // Calls `each(index, element)` for the elements of `array`, the value of Root() at
  // `pointer`, in order. The elements of a large array are parsed from the text as
  // they are reached, each freed once `each` returns.
  void ForEach(const nlohmann::json& array, const std::string& pointer,
               const std::function<void(std::size_t, const nlohmann::json&)>& each) const;

 private:
  struct Span {
    std::size_t begin, end;  // of a value in the text
  };
  nlohmann::json Tree(Span value, const std::string& pointer,
                      const std::vector<std::string>& large);

  const std::string& text_;
  std::map<std::string, Span> large_;  // by pointer
  nlohmann::json root_;
};

}  // namespace ryxtour

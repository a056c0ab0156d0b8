// JSON text to a document, refusing what no scenario can be.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace ryxtour {

// Deepest nesting of arrays and objects a scenario file may have.
constexpr int kMaxJsonDepth = 1000;

// Parses `text`. Refuses (ScenarioError, with the pointer of the place) text that is
// not JSON, nesting deeper than kMaxJsonDepth, numbers that are not finite and objects
// that give a key twice. The parser runs on an explicit stack of its own, and the
// depth is checked as each array or object opens, so no input, however deep, grows
// the call stack.
nlohmann::json ParseJsonDocument(const std::string& text);

}  // namespace ryxtour

// Scenario texts whose size lies in how often reps are listed or destroyed: the
// shapes that cost quadratic time where a list is searched or erased from the front
// once per entry. Shared by the large-scene tests and bench/scene_changes.cpp.
#pragma once

#include <string>

namespace large {

inline const char kPart[] =
    R"({"name": "part", "kind": "rep", "model": ["RyxIImmUITreeNode"],
        "sphere": {"center": [1, 0, 0], "radius": 0.5}})";

// One bag listing the same part `n` times.
inline std::string RepeatedChild(int n) {
  std::string text = R"({"scene": [{"name": "bag", "kind": "bag", "children": [)";
  for (int i = 0; i < n; ++i)
    text += i == 0 ? "\"part\"" : ",\"part\"";
  return text + "]}], \"reps\": [" + kPart +
         R"(], "tour": {"paths": [["bag", "part"]], "highlight": true}})";
}

// One part under `n` top-level bags.
inline std::string SharedChild(int n) {
  std::string text = R"({"scene": [)";
  for (int i = 0; i < n; ++i)
    text += (i == 0 ? "" : ",") + std::string(R"({"name": "bag)") + std::to_string(i) +
            R"(", "kind": "bag", "children": ["part"]})";
  return text + "], \"reps\": [" + kPart +
         R"(], "tour": {"paths": [["bag0", "part"]], "highlight": true}})";
}

// `n` reps, half under one bag and half at the top level, each destroyed by an action
// of its own during a highlighted tour of one more part.
inline std::string DestroyedOneByOne(int n) {
  std::string inner, top, actions;
  for (int i = 0; i < n; ++i) {
    const std::string name = (i < n / 2 ? "in" : "top") + std::to_string(i);
    std::string& list = i < n / 2 ? inner : top;
    list += ",{\"name\": \"" + name + "\", \"kind\": \"rep\"}";
    actions += (i == 0 ? "" : ",") + std::string(R"({"at": )") + std::to_string(2.0 * i / n) +
               R"(, "do": "DestroyRep", "rep": ")" + name + "\"}";
  }
  return std::string(R"({"scene": [)") + kPart + R"(, {"name": "bag", "kind": "bag",
         "children": [)" +
         inner.substr(1) + "]}" + top +
         R"(], "tour": {"paths": [["part"]], "highlight": true}, "actions": [)" + actions + "]}";
}
}  // namespace large

// The pieces of the scenario reader (ScenarioReader.cpp puts them together).
#pragma once

#include <string>
#include <unordered_map>

#include "scenario/JsonDocument.h"
#include "scenario/JsonFields.h"
#include "scenario/Scenario.h"

namespace ryxtour {

using NameTable = std::unordered_map<std::string, int>;

// "scene" and "reps" of `root` (the root of `document`): every rep definition, in file
// order, with its children and the top-level list resolved to indices; refuses
// duplicate and unknown names and cycles.
void ReadScene(const Json& root, const JsonDocument& document, Scenario& scenario,
               NameTable& names);

// "viewer".
ViewerDef ReadViewer(const Json& value, const std::string& pointer);

// "tour" and "actions", checked against the scene.
void ReadTourAndActions(const Json& root, const JsonDocument& document, Scenario& scenario,
                        const NameTable& names);

}  // namespace ryxtour

// The pieces of trace lines that describe host state: cameras, reps, live counts.
#pragma once

#include <string>
#include <vector>

#include "run/Scene.h"
#include "RyxHostDiagnostics.h"
#include "trace/JsonLine.h"

class Ryx3DViewpoint;

namespace ryxtour {

// {"origin", "target", "sight", "up", "projection", "zoom", "angle"
//  [, "projectionDirection"]}
void WriteCamera(JsonLine& line, const Ryx3DViewpoint& viewpoint);
// {"reps": n, "weakRefs": n, ...}: every count the host keeps.
void WriteLiveCounts(JsonLine& line, const RyxLiveCounts& counts);
// {"name", "attributes", "inheritance", "material", "mode", "styles"}, or
// {"name", "destroyed": true}.
void WriteRepState(JsonLine& line, const std::string& name, const RepState& state);
// The rep names of a path, root first, joined by " / "; a null element is "-". A
// name that is the text so far followed by " / " and more (a model's reps are named
// by their paths) takes the text's place, so a path reads `engine / crankshaft / rod`.
std::string PathText(const Scenario& scenario, const std::vector<int>& path);

}  // namespace ryxtour

// The pieces of trace lines that describe host state: cameras, reps, live counts.
#pragma once

#include <string>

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

}  // namespace ryxtour

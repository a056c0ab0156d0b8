/*
 * Writes host state as JSON objects into a line that the caller owns. Each writer begins and ends
 * its own object, so the caller supplies the key or array around it and finds the nesting balanced
 * on return. The order of the calls fixes the order of the fields, and nothing is sent to a sink
 * from here.
 */
#include "trace/TraceFormat.h"

#include "RyxViewpoint.h"

namespace ryxtour {
namespace {

template <class Triple>
void Triple3(JsonLine& line, const char* key, const Triple& v) {
  // Floats needs adjacent values, so the three members are copied into an array, as floats
  // whatever type the triple holds.
  const float values[3] = {v.x, v.y, v.z};
  line.Floats(key, values, 3);
}

}  // namespace

void WriteCamera(JsonLine& line, const Ryx3DViewpoint& viewpoint) {
  line.BeginObject();
  Triple3(line, "origin", viewpoint.GetOrigin());
  Triple3(line, "target", viewpoint.GetTarget());
  Triple3(line, "sight", viewpoint.GetSightDirection());
  Triple3(line, "up", viewpoint.GetUpDirection());
  line.Field("projection", viewpoint.GetProjectionType() == 0 ? "parallel" : "perspective");
  line.FloatField("zoom", viewpoint.GetZoom());
  line.FloatField("angle", viewpoint.GetAngle());
  if (viewpoint.IsProjectionDirection())
    Triple3(line, "projectionDirection", viewpoint.GetProjectionDirection());
  line.EndObject();
}

void WriteLiveCounts(JsonLine& line, const RyxLiveCounts& c) {
  line.BeginObject()
      .Field("reps", c.reps)
      .Field("weakRefs", c.weakRefs)
      .Field("materials", c.materials)
      .Field("viewpointCopies", c.viewpointCopies)
      .Field("paths", c.paths)
      .Field("counters", c.counters)
      .Field("subscriptions", c.subscriptions)
      .Field("timeOuts", c.timeOuts)
      .Field("interfaces", c.interfaces)
      .Field("commands", c.commands)
      .EndObject();
}

void WriteRepState(JsonLine& line, const std::string& name, const RepState& state) {
  line.BeginObject().Field("name", name);
  // A destroyed rep has only its name and this flag; the object is closed here because the
  // function returns early.
  if (state.destroyed) {
    line.Key("destroyed").Bool(true).EndObject();
    return;
  }
  const RyxGraphicAttributeSet& a = state.attributes;
  line.Key("attributes").BeginObject().Field("a", a.a).Field("b", a.b);
  line.Key("c").BeginArray().Int(a.red).Int(a.green).Int(a.blue).Int(a.alpha).EndArray();
  line.EndObject();
  line.Field("inheritance", static_cast<std::int64_t>(state.inheritance));
  // The key goes out first, so both branches must write exactly one value after it.
  line.Key("material");
  if (state.hasMaterial)
    line.BeginObject().Floats("color", state.color.data(), 3).EndObject();
  else
    line.Null();
  line.Field("mode", state.materialMode);
  line.Key("styles").BeginObject();
  // JSON keys are strings, so slot 3 is written under the key "3".
  for (const auto& [slot, value] : state.styles)
    line.Field(std::to_string(slot).c_str(), value);
  line.EndObject().EndObject();
}

}  // namespace ryxtour

/*
 * Turns the text of a scenario file into a checked Scenario, giving up with a ScenarioError on bad
 * input. The file reader only loads the bytes; the text reader parses them and fills the viewer,
 * reps, model, tours and actions in that order, sharing one name table from the reps onward.
 * Viewer and camera start from their struct defaults, and members present in the file overwrite
 * them. Warnings are added last, from the finished scenario.
 */
#include "scenario/ScenarioReader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "scenario/JsonDocument.h"
#include "scenario/ModelScenario.h"
#include "RyxMath.h"
#include "scenario/ScenarioError.h"
#include "scenario/ScenarioParts.h"
#include "scenario/ScenarioWarnings.h"

namespace ryxtour {

const char* NotificationName(Notification n) {
  switch (n) {
    case Notification::PosChanged:
      return "PosChanged";
    case Notification::FocusChanged:
      return "FocusChanged";
    case Notification::ReplayDone:
      return "ReplayDone";
  }
  // Reached only for a value outside the enumerators; without a default label, a compiler can
  // point out a notification that has no case.
  return "";
}

const char* OpName(Op op) {
  // Indexed by the value of the Op, so the names must stay in the order of the enum: Play is 0,
  // SendEndOfAnimation 12. A new Op needs its name at the same position.
  static const char* const kNames[] = {
      "Play", "Pause", "SetPos",    "GetPos",        "SetFocus",   "GetFocus",          "Next",
      "Prev", "End",   "StartTour", "DestroyViewer", "DestroyRep", "SendEndOfAnimation"};
  return kNames[static_cast<int>(op)];
}

namespace {

bool IsZero(const std::array<float, 3>& v) {
  return v[0] == 0 && v[1] == 0 && v[2] == 0;
}

CameraDef ReadCamera(const Json& value, const std::string& pointer) {
  RequireObject(value, pointer,
                {"origin", "target", "up", "projection", "angle", "zoom", "projectionDirection"});
  CameraDef camera;
  auto member = [&](const char* key) { return PointerMember(pointer, key); };
  if (const Json* v = FindMember(value, "origin"))
    camera.origin = ReadCoordinates(*v, member("origin"));
  if (const Json* v = FindMember(value, "target"))
    camera.target = ReadCoordinates(*v, member("target"));
  // Checked even when neither member is written, because a default can collide with a given value:
  // a lone "target" of [0, 0, 10] equals the default origin and is refused. The comparison is
  // between floats, so 10 and 10.0000001 count as equal.
  if (camera.origin == camera.target)
    Fail(member("target"),
         "the target must differ from the origin (the camera looks from the "
         "origin at the target)");
  if (const Json* v = FindMember(value, "up")) camera.up = ReadFloats<3>(*v, member("up"));
  if (IsZero(camera.up)) Fail(member("up"), "the up direction must not be (0, 0, 0)");
  if (const Json* v = FindMember(value, "projection")) {
    const std::string projection = ReadString(*v, member("projection"));
    if (projection == "perspective")
      camera.projection = 1;
    else if (projection == "parallel")
      camera.projection = 0;
    else
      Fail(member("projection"), "unknown projection " + Quoted(projection) +
                                     " (expected \"perspective\" or \"parallel\")");
  }
  if (const Json* v = FindMember(value, "angle")) {
    camera.angle = ReadFloat(*v, member("angle"));
    RequireRange(camera.angle, member("angle"), 0, false, RyxPI, false);
  }
  if (const Json* v = FindMember(value, "zoom")) {
    camera.zoom = ReadFloat(*v, member("zoom"));
    RequireRange(camera.zoom, member("zoom"), 0, false, INFINITY, false);
    // Takes the double from the document again, since `camera.zoom` has already been rounded to a
    // float.
    RequireSceneMagnitude(v->get<double>(), member("zoom"));  // as written
  }
  if (const Json* v = FindMember(value, "projectionDirection")) {
    camera.projectionDirection = ReadFloats<3>(*v, member("projectionDirection"));
    if (IsZero(camera.projectionDirection))
      Fail(member("projectionDirection"), "the projection direction must not be (0, 0, 0)");
    // The default direction is a valid one, so only this flag tells whether the file gave its own.
    camera.hasProjectionDirection = true;
  }
  return camera;
}

std::array<float, 2> ReadPositivePair(const Json& value, const std::string& pointer) {
  const std::array<float, 2> pair = ReadFloats<2>(value, pointer);
  // Each number is checked under its own pointer, so a bad height is reported at "/viewer/size/1".
  for (std::size_t i = 0; i < 2; ++i)
    RequireRange(pair[i], PointerIndex(pointer, i), 0, false, INFINITY, false);
  return pair;
}

}  // namespace

ViewerDef ReadViewer(const Json& value, const std::string& pointer) {
  RequireObject(value, pointer, {"size", "support", "camera", "styleSlot"});
  ViewerDef viewer;
  if (const Json* size = FindMember(value, "size")) {
    const auto pair = ReadPositivePair(*size, PointerMember(pointer, "size"));
    viewer.width = pair[0];
    viewer.height = pair[1];
  }
  if (const Json* support = FindMember(value, "support")) {
    const auto pair = ReadPositivePair(*support, PointerMember(pointer, "support"));
    viewer.pixelAspect = pair[0];
    viewer.framingScale = pair[1];
  }
  if (const Json* camera = FindMember(value, "camera")) {
    viewer.camera = ReadCamera(*camera, PointerMember(pointer, "camera"));
    // Set even for an empty "camera" object, which therefore selects the CameraDef defaults and
    // not the host's default camera.
    viewer.hasCamera = true;
  }
  // Negative values are let through because they mean that there is no style slot; the limits keep
  // the cast to int from losing anything.
  if (const Json* slot = FindMember(value, "styleSlot"))
    viewer.styleSlot = static_cast<int>(
        ReadInteger(*slot, PointerMember(pointer, "styleSlot"), INT32_MIN, INT32_MAX));
  return viewer;
}

Scenario ReadScenarioText(const std::string& text, const std::string& file) {
  Scenario scenario;
  scenario.file = file;
  {
    // The arrays that grow with the scene are read an element at a time.
    const JsonDocument document(text, {"/scene", "/reps", "/tour/paths", "/actions"});
    const Json& root = document.Root();
    RequireObject(root, "", {"viewer", "scene", "reps", "model", "tour", "actions", "until"});
    if (const Json* viewer = FindMember(root, "viewer"))
      scenario.viewer = ReadViewer(*viewer, "/viewer");
    NameTable names;
    // Called whether or not "scene" and "reps" are present, as it looks them up in the root
    // itself.
    ReadScene(root, document, scenario, names);
    if (const Json* model = FindMember(root, "model")) ReadModel(*model, "/model", scenario, names);
    // Has to follow the model: a tour without "paths" takes the paths the import stored in the
    // scenario.
    ReadTourAndActions(root, document, scenario, names);
  }  // the document goes before the scene is built
  AddScenarioWarnings(scenario);
  return scenario;
}

Scenario ReadScenarioFile(const std::string& path) {
  struct stat info {};
  // A directory gets its own message here, since on some platforms it opens like a file and fails
  // only when read. A failing stat is not reported; the open below then gives the reason.
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    throw ScenarioError("", "cannot read the file: it is a directory");
  std::ifstream in(path, std::ios::binary);
  // errno is read directly after the open, before another library call can change it.
  if (!in) throw ScenarioError("", std::string("cannot read the file: ") + std::strerror(errno));
  std::ostringstream text;
  // An empty file inserts nothing, which sets the fail bit of `text`, not of `in`; the empty
  // string then goes on to the parser.
  text << in.rdbuf();
  if (in.bad()) throw ScenarioError("", "cannot read the file: read error");
  return ReadScenarioText(text.str(), path);
}

}  // namespace ryxtour

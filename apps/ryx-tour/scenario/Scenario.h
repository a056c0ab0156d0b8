// The scenario of a ryx-tour run, as read and checked from its JSON file: the viewer,
// the rep definitions, the tour, the actions and the time bound.
//
// Reps are referred to by index into Scenario::reps everywhere, in file order (the
// order in which their definitions appear in the text). Every index held by a
// Scenario that passed ReadScenario is valid.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "RyxOrvPlayController.h"
#include "scenario/CompactList.h"

class RyxMesh;

namespace ryxtour {

enum class RepKind : std::uint8_t { Rep, Bag, PlmBag };

// Where a rep definition is written (RepPointer gives its JSON pointer): in the
// "children" of the bag `RepDef::parent`, or at the top of one of these lists.
constexpr int kInScene = -1;  // "scene"
constexpr int kInReps = -2;   // "reps"
constexpr int kInModel = -3;  // the reps of "model" (all at "/model")

// What few reps give beyond their RepDef: each rep written in the file has its own; the
// reps of a model share one per kind (Scenario::details).
struct RepDetails {
  int parent = kInModel;   // where the definition is written: kIn... or a bag's index,
  std::uint32_t slot = 0;  // and its index in that list
  CompactList<std::string> interfaces;      // what the model object offers
  CompactList<std::pair<int, int>> styles;  // (slot, value), as written
  bool hasSphere = false;
  std::uint8_t flags = 5;  // of the sphere
  std::array<float, 3> center{};
  float radius = 0;
};

// A rep's material: its diffuse colour and its transparency (coefficient 3: 1 − opacity).
struct MaterialDef {
  std::array<double, 3> color{};  // 0 to 1
  double transparency = 0;
};

constexpr std::uint32_t kNoMatrix = 0xFFFFFFFFu;
// The most entries a table of the scenario (names' bytes, children, placements' values)
// holds: its offsets are 32 bits wide, kNoMatrix apart.
constexpr std::size_t kMostTableEntries = 0xFFFFFFFEu;

// One per rep of the scene, a million for a large one: 40 bytes, what it holds kept in
// the scenario's tables (Scenario gives it whole: OwnName, Details, Material, Mesh,
// Matrix, Children), where a model's reps share what they have in common.
struct RepDef {
  // The rep's own name (Scenario::OwnName; RepName, PathText.h, gives it whole): for a
  // rep of the file, all of it; for a rep of a model, what follows the name of the rep
  // `nameParent` and kPathSeparator (a model's reps are named by their paths: a deep
  // tree holds no path per rep).
  std::uint32_t nameAt = 0;  // in Scenario::names
  std::uint32_t nameBytes = 0;
  int nameParent = -1;  // -1: the own name is the whole name
  int details = -1;     // index into Scenario::details; -1: RepDetails{}
  int material = -1;    // index into Scenario::materials; -1: no material
  // The triangle mesh drawn (its sphere is the rep's), index into Scenario::meshes; -1:
  // none (a rep is then drawn as its sphere).
  int mesh = -1;
  std::uint32_t matrix = kNoMatrix;  // in Scenario::placements; kNoMatrix: none set
  std::uint32_t childrenAt = 0;      // in order, in Scenario::childLists; a rep may be
  std::uint32_t childCount = 0;      // listed more than once
  RepKind kind = RepKind::Rep;
  bool hasModel = false;  // false: no model identificator at all
  std::uint8_t materialMode = 1;  // 2: forced on everything below
  // The values kept of the matrix: 16 (row-major), or 3 for a translation (elements 12
  // to 14; the others those of the identity, +0 and 1 to the bit).
  std::uint8_t matrixValues = 0;
};

// A rep's children, in the scenario's table.
class ChildList {
 public:
  ChildList(const int* first, std::size_t count) : first_(first), count_(count) {}
  const int* begin() const { return first_; }
  const int* end() const { return first_ + count_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  int operator[](std::size_t i) const { return first_[i]; }
  explicit operator std::vector<int>() const { return std::vector<int>(begin(), end()); }

 private:
  const int* first_;
  std::size_t count_;
};

struct CameraDef {
  std::array<float, 3> origin{0, 0, 10};
  std::array<float, 3> target{0, 0, 0};
  std::array<float, 3> up{0, 1, 0};  // made unit when the camera is set
  int projection = 1;                // 0 parallel, 1 perspective
  float angle = 0.5235988f;          // radians
  float zoom = 1.0f;
  bool hasProjectionDirection = false;
  std::array<float, 3> projectionDirection{0, 0, -1};  // made unit when set
};

struct ViewerDef {
  float width = 800;
  float height = 600;
  float pixelAspect = 1;   // support A: width of a pixel over its height
  float framingScale = 1;  // support B: margin factor of the framing
  bool hasCamera = false;  // false: the host's default camera
  CameraDef camera;
  int styleSlot = 0;  // negative: the viewpoint has no rendering-style slot
};

// A tour as handed to the controller. `entries` is the path list in order: -1 for a
// null path, otherwise an index into `paths`, the distinct name lists in the order of
// their first entry (equal lists share one path object, so the controller's elements
// are `paths` in order). In a path, -1 is a null element.
struct TourDef {
  std::string pointer;
  std::vector<int> entries;
  std::vector<std::vector<int>> paths;
  bool loop = false;
  bool highlight = false;
  int mode = 1;  // the controller's navigation mode
  std::vector<std::string> labels;  // per path of `paths`, how people call it; or empty

  // The orbit tour (RyxOrvPlayController::Orbit); every other mode plays the
  // standard-views tour.
  bool Orbit() const { return mode == RyxOrvPlayController::Orbit; }
};

enum class Notification { PosChanged, FocusChanged, ReplayDone };
constexpr int kNotificationCount = 3;

enum class Op {
  Play,
  Pause,
  SetPos,
  GetPos,
  SetFocus,
  GetFocus,
  Next,
  Prev,
  End,
  StartTour,
  DestroyViewer,
  DestroyRep,
  SendEndOfAnimation,
};
constexpr int kOpCount = static_cast<int>(Op::SendEndOfAnimation) + 1;

struct ActionDef {
  std::string pointer;
  bool timed = true;      // true: at `atMs`; false: inside the `nth` dispatch of `on`
  std::int64_t atMs = 0;  // virtual ms after the tour start
  // Timed actions: > 0 puts the action `rounds` times the file's tour's seconds (as the
  // controller times it once started) after `atMs`.
  int rounds = 0;
  Notification on = Notification::PosChanged;
  std::int64_t nth = 1;  // counted from 1 over the whole run
  Op op = Op::Play;
  float pos = 0;  // SetPos
  int focus = 0;  // SetFocus
  int tour = -1;  // StartTour: index into Scenario::tours
  int rep = -1;   // DestroyRep
};

struct Scenario {
  std::string file;  // as named on the command line, for messages
  ViewerDef viewer;
  std::vector<RepDef> reps;
  // What the reps hold (RepDef says where); read and written through the calls below.
  std::string names;
  std::vector<RepDetails> details;
  std::vector<MaterialDef> materials;
  std::vector<std::shared_ptr<const RyxMesh>> meshes;
  std::vector<double> placements;
  std::vector<int> childLists;
  std::vector<int> scene;          // top-level reps of the main viewpoint, in order
  std::vector<TourDef> tours;      // [0] the file's tour, then those of StartTour actions
  std::vector<ActionDef> actions;  // in file order
  std::int64_t untilMs = -1;       // -1: one second after the first ReplayDone
  // An imported model ("model"): the paths of its elements (reps root first), toured
  // when a tour gives no "paths", with their labels (the elements' paths in the model).
  bool hasModel = false;
  std::vector<std::vector<int>> modelPaths;
  std::vector<std::string> modelLabels;
  // What the import mended: lines for stderr, each to follow "FILE: ".
  std::vector<std::string> warnings;

  std::string_view OwnName(int rep) const;
  const RepDetails& Details(int rep) const;
  const MaterialDef* Material(int rep) const;  // null: none
  // Null when the rep draws no mesh.
  const std::shared_ptr<const RyxMesh>& Mesh(int rep) const;
  bool HasMatrix(int rep) const { return reps[static_cast<std::size_t>(rep)].matrixValues != 0; }
  std::array<double, 16> Matrix(int rep) const;  // the identity when none is set
  ChildList Children(int rep) const;

  // The writers, each once per rep (the tables only grow). Throw std::length_error
  // past 2^32 - 1 entries of a table.
  void SetOwnName(RepDef& rep, std::string_view name);
  RepDetails& OwnDetails(RepDef& rep);  // a record of the rep's own, made on the first call
  void SetMatrix(RepDef& rep, const double* values);  // 16 values, row-major
  // How many of the 16 `values` SetMatrix keeps (RepDef::matrixValues).
  static std::size_t KeptMatrixValues(const double* values);
  // Makes room for `count` children, each -1 until set through ChildSlot.
  void SetChildCount(RepDef& rep, std::size_t count);
  int& ChildSlot(int rep, std::size_t slot) {
    return childLists[reps[static_cast<std::size_t>(rep)].childrenAt + slot];
  }
};

// Names of the notifications and operations as they appear in files and traces.
const char* NotificationName(Notification n);
const char* OpName(Op op);

}  // namespace ryxtour

// Which axis of a model file points up, and why: the host's scenes have Z up, so the
// import turns the model's root from the file's up axis to +Z (MatrixConversion.h).
//
// A file's up axis is, in this order of precedence: the one the user names (`--up`, a
// scenario's "up"); the one the file says (FBX's UpAxis and UpAxisSign; COLLADA's
// up_axis and IFC's Z up, which assimp turns to Y up before we see them); the one its
// format defines (glTF: Y; 3MF: Z); the one its format's files have by convention (STL,
// AMF and Blender files: Z, as their tools lay them out; STEP, IGES and BREP: Z, as CAD
// does); Y, assimp's own convention, for the rest (OBJ, PLY, 3DS, …, which say nothing).
#pragma once

#include <string>

namespace ryxtour {

enum class UpAxis { FromFile, PlusX, MinusX, PlusY, MinusY, PlusZ, MinusZ };

// The values `--up` and a scenario's "up" accept, for messages.
constexpr const char* kUpAxisChoices = "x, y, z, -x, -y or -z";

// `text` as an up axis: "x", "y", "z", each with an optional sign ("+y", "-z"), in
// either case. False (and `up` untouched) for anything else.
bool ParseUpAxis(const std::string& text, UpAxis* up);

// "+X", "-Z", …; "the file's" for FromFile.
std::string UpAxisName(UpAxis up);

// The up axis of a file whose format is known by `extension` (without the dot, any
// case) and that says nothing itself, with the reason in words ("STL files are Z up
// by convention"). Never FromFile.
UpAxis ConventionalUpAxis(const std::string& extension, std::string* why);

}  // namespace ryxtour

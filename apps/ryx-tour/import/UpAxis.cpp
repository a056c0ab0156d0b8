/*
 * Turns the text of an up axis into an UpAxis and back into a name, and picks the default axis of
 * a file from its extension through a table of formats. Both the axis text and the extension are
 * put in lower case before they are compared, so the table's extensions must be lower case too. An
 * extension missing from the table falls to Y up, with a reason in words like the others.
 */
#include "import/UpAxis.h"

#include <cctype>

namespace ryxtour {
namespace {

std::string Lower(std::string text) {
  // tolower is undefined for a negative char, hence the step through unsigned char.
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct Convention {
  const char* extensions;  // space-separated, lower case
  UpAxis up;
  const char* why;
};

const Convention kConventions[] = {
    {"gltf glb", UpAxis::PlusY, "glTF files are Y up by the format's definition"},
    {"3mf", UpAxis::PlusZ, "3MF files are Z up by the format's definition"},
    {"stl amf", UpAxis::PlusZ, "STL and AMF files are Z up by convention (3D printing)"},
    {"blend", UpAxis::PlusZ, "Blender files are Z up"},
    {"step stp iges igs brep", UpAxis::PlusZ, "CAD files (STEP, IGES, BREP) are Z up by convention"},
    {"dae", UpAxis::PlusY, "COLLADA files say their up axis, which assimp turns to Y up"},
    {"ifc", UpAxis::PlusY, "IFC files are Z up, which assimp turns to Y up"},
};

bool Listed(const char* list, const std::string& word) {
  // The blanks around both sides make this a whole-word search: "st" is not found in "stl amf". An
  // empty word becomes two blanks, which no list holds.
  const std::string all = std::string(" ") + list + " ";
  return all.find(" " + word + " ") != std::string::npos;
}

}  // namespace

bool ParseUpAxis(const std::string& text, UpAxis* up) {
  std::string t = Lower(text);
  bool minus = false;
  // "-z" becomes "z" with `minus` set; a lone "-" or "--z" keeps its sign and is refused below.
  if (t.size() == 2 && (t[0] == '+' || t[0] == '-')) {
    minus = t[0] == '-';
    t.erase(0, 1);
  }
  if (t == "x") {
    *up = minus ? UpAxis::MinusX : UpAxis::PlusX;
  } else if (t == "y") {
    *up = minus ? UpAxis::MinusY : UpAxis::PlusY;
  } else if (t == "z") {
    *up = minus ? UpAxis::MinusZ : UpAxis::PlusZ;
  } else {
    return false;
  }
  return true;
}

std::string UpAxisName(UpAxis up) {
  switch (up) {
    case UpAxis::PlusX: return "+X";
    case UpAxis::MinusX: return "-X";
    case UpAxis::PlusY: return "+Y";
    case UpAxis::MinusY: return "-Y";
    case UpAxis::PlusZ: return "+Z";
    case UpAxis::MinusZ: return "-Z";
    case UpAxis::FromFile: break;
  }
  return "the file's";
}

UpAxis ConventionalUpAxis(const std::string& extension, std::string* why) {
  const std::string ext = Lower(extension);
  for (const Convention& c : kConventions) {
    if (!Listed(c.extensions, ext)) continue;
    *why = c.why;
    return c.up;
  }
  *why = ext.empty() ? "the file does not say; Y up is assimp's convention"
                     : "." + ext + " files do not say; Y up is assimp's convention";
  return UpAxis::PlusY;
}

}  // namespace ryxtour

#include "import/CadFormat.h"

#include <cctype>
#include <cstddef>
#include <fstream>

namespace ryxtour {
namespace {

// Enough for a STEP header's file description, name and schema.
constexpr std::size_t kHeadBytes = 4096;

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

CadFormat FormatOfExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return CadFormat::None;
  const std::string extension = Lower(path.substr(dot + 1));
  if (extension == "step" || extension == "stp") return CadFormat::Step;
  if (extension == "iges" || extension == "igs") return CadFormat::Iges;
  if (extension == "brep") return CadFormat::Brep;
  return CadFormat::None;
}

bool StartsWith(const std::string& text, std::size_t at, const char* prefix) {
  return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// IGES: the first line is the start section's first record, 80 columns: "S" in column
// 73 and its sequence number 1 in columns 74 to 80 (right-aligned, blanks or zeros
// before it).
bool IsIgesStart(const std::string& head) {
  const std::size_t end = head.find_first_of("\r\n");
  const std::string line = head.substr(0, end);
  if (line.size() < 80) return false;
  if (line[72] != 'S') return false;
  const std::string sequence = line.substr(73, 7);
  const std::size_t digits = sequence.find_first_not_of(" 0");
  return digits != std::string::npos && sequence.substr(digits) == "1";
}

// IFC files are written in STEP's syntax too, with an IFC schema: they are buildings
// for assimp, not CAD parts.
bool IsIfc(const std::string& head) {
  const std::size_t schema = head.find("FILE_SCHEMA");
  if (schema == std::string::npos) return false;
  const std::size_t name = head.find_first_not_of(" \t\r\n('\"", schema + 11);
  return name != std::string::npos && Lower(head.substr(name, 3)) == "ifc";
}

}  // namespace

CadFormat CadFormatOfContents(const std::string& head) {
  std::size_t at = 0;
  if (StartsWith(head, 0, "\xEF\xBB\xBF")) at = 3;  // a UTF-8 byte order mark
  const std::size_t text = head.find_first_not_of(" \t\r\n", at);
  if (text != std::string::npos && StartsWith(head, text, "ISO-10303-21"))
    return IsIfc(head) ? CadFormat::None : CadFormat::Step;
  if (IsIgesStart(head)) return CadFormat::Iges;
  if (text != std::string::npos && (StartsWith(head, text, "DBRep_DrawableShape") ||
                                    StartsWith(head, text, "CASCADE Topology V")))
    return CadFormat::Brep;
  return CadFormat::None;
}

CadFormat CadFormatOf(const std::string& path) {
  const CadFormat byName = FormatOfExtension(path);
  return byName != CadFormat::None ? byName : CadFormatOfFile(path);
}

CadFormat CadFormatOfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return CadFormat::None;
  std::string head(kHeadBytes, '\0');
  in.read(&head[0], static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return CadFormatOfContents(head);
}

const char* CadFormatName(CadFormat format) {
  switch (format) {
    case CadFormat::Step:
      return "STEP";
    case CadFormat::Iges:
      return "IGES";
    case CadFormat::Brep:
      return "BREP";
    case CadFormat::None:
      break;
  }
  return "none";
}

}  // namespace ryxtour

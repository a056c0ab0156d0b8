// Which CAD exchange format a file is in, if any: STEP, IGES or Open CASCADE's own
// BREP. These are read through Open CASCADE (CadImport.h), every other model file
// through assimp.
//
// The extension decides first (.step, .stp, .iges, .igs, .brep, any case); a file
// with another extension is still taken for STEP or IGES when its contents say so
// (STEP's "ISO-10303-21;" header, unless its schema is IFC's, a building that assimp
// reads; IGES's 80-column start line with "S" and its sequence number in columns 73
// to 80), and for BREP when it starts with Open CASCADE's topology header.
#pragma once

#include <string>

namespace ryxtour {

enum class CadFormat { None, Step, Iges, Brep };

// The format of the file at `path` (read for its first bytes when the extension does
// not tell); None when it is none of the three or cannot be read.
CadFormat CadFormatOf(const std::string& path);

// The format that the contents of the file at `path` show, whatever its name; None
// when they show none or it cannot be read.
CadFormat CadFormatOfFile(const std::string& path);

// The format that the first bytes of a file (`head`) show; None when they show none.
CadFormat CadFormatOfContents(const std::string& head);

// "STEP", "IGES" or "BREP".
const char* CadFormatName(CadFormat format);

}  // namespace ryxtour

// The up axis a model is turned from: the names --up accepts, the turn of each axis to
// the host's +Z (a rotation, never a mirror), the format conventions, and the choice an
// import makes and says.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ImportSupport.h"
#include "import/MatrixConversion.h"
#include "import/ModelImport.h"
#include "import/UpAxis.h"

namespace {

using ryxtour::UpAxis;

struct ParseCase {
  const char* name;
  const char* text;
  bool accepted;
  UpAxis up;
};
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

// One axis letter of either case passes, with at most one sign before it: "+x" and "Z" are
// accepted, while "--y" and "yy" fail on the extra character.
const ParseCase kParseCases[] = {
    {"Y", "y", true, UpAxis::PlusY},         {"UpperZ", "Z", true, UpAxis::PlusZ},
    {"PlusX", "+x", true, UpAxis::PlusX},    {"MinusY", "-y", true, UpAxis::MinusY},
    {"MinusUpperZ", "-Z", true, UpAxis::MinusZ},
    {"Empty", "", false, UpAxis::FromFile},  {"Unknown", "w", false, UpAxis::FromFile},
    {"TwoSigns", "--y", false, UpAxis::FromFile},
    {"Word", "up", false, UpAxis::FromFile}, {"Doubled", "yy", false, UpAxis::FromFile},
};

class ParseUp : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseUp, AcceptsAnAxisWithAnOptionalSign) {
  const ParseCase& c = GetParam();
  // Starting at FromFile shows up a parser that writes an axis and then refuses: for "yy" the
  // output must still be FromFile afterwards.
  UpAxis up = UpAxis::FromFile;
  EXPECT_EQ(ryxtour::ParseUpAxis(c.text, &up), c.accepted);
  EXPECT_EQ(up, c.up);
}

// The case names become part of the test names, where googletest takes letters, digits and
// underscores, hence MinusY and not "-y". They also have to be unique within the table.
INSTANTIATE_TEST_SUITE_P(UpAxis, ParseUp, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TurnCase {
  const char* name;
  UpAxis up;
  std::vector<double> axis;  // the file's up direction
};
void PrintTo(const TurnCase& c, std::ostream* os) {
  *os << c.name;
}

const TurnCase kTurnCases[] = {
    {"PlusX", UpAxis::PlusX, {1, 0, 0}},  {"MinusX", UpAxis::MinusX, {-1, 0, 0}},
    {"PlusY", UpAxis::PlusY, {0, 1, 0}},  {"MinusY", UpAxis::MinusY, {0, -1, 0}},
    {"PlusZ", UpAxis::PlusZ, {0, 0, 1}},  {"MinusZ", UpAxis::MinusZ, {0, 0, -1}},
};

class TurnUp : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnUp, BringsTheFilesUpToPlusZByARotation) {
  const TurnCase& c = GetParam();
  std::vector<double> m = ryxtour::TurnToZUp(c.up);
  // An empty turn means that nothing has to be turned, so the identity takes its place and the
  // checks below can index 16 values.
  if (m.empty()) m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ASSERT_EQ(m.size(), 16u);
  // p × M on the host: the image of the up direction.
  double image[3] = {0, 0, 0};
  // A point is a row vector, so row r of the matrix is the image of axis r: for PlusY, (0, 1, 0)
  // picks m[4], m[5], m[6], which must be 0, 0, 1.
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row)
      image[col] += c.axis[row] * m[row * 4 + col];
  EXPECT_EQ(image[0], 0);
  EXPECT_EQ(image[1], 0);
  EXPECT_EQ(image[2], 1);
  // The determinant of the upper left 3 × 3 block, expanded along its first row. A mirror could
  // also bring the up axis to +Z and pass the checks above, but its determinant is −1.
  const double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                     m[2] * (m[4] * m[9] - m[5] * m[8]);
  EXPECT_EQ(det, 1);  // no mirror
  // Entries 3, 7 and 11 are the projective column and 12 to 14 the translation in this row vector
  // layout; the turn must neither project nor shift.
  for (int k : {3, 7, 11, 12, 13, 14})
    EXPECT_EQ(m[k], 0);
  EXPECT_EQ(m[15], 1);
}

INSTANTIATE_TEST_SUITE_P(UpAxis, TurnUp, ::testing::ValuesIn(kTurnCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConventionCase {
  const char* extension;
  UpAxis up;
  const char* says;  // a part of the reason
};
void PrintTo(const ConventionCase& c, std::ostream* os) {
  *os << c.extension;
}

// The upper case "STL" row asks for the same answer whatever the letter case, and the empty
// extension is a model whose format is not known.
const ConventionCase kConventionCases[] = {
    {"glb", UpAxis::PlusY, "glTF files are Y up"},
    {"gltf", UpAxis::PlusY, "glTF files are Y up"},
    {"STL", UpAxis::PlusZ, "STL and AMF files are Z up by convention"},
    {"blend", UpAxis::PlusZ, "Blender files are Z up"},
    {"3mf", UpAxis::PlusZ, "3MF files are Z up"},
    {"step", UpAxis::PlusZ, "CAD files"},
    {"dae", UpAxis::PlusY, "assimp turns to Y up"},
    {"ifc", UpAxis::PlusY, "assimp turns to Y up"},
    {"obj", UpAxis::PlusY, ".obj files do not say; Y up is assimp's convention"},
    {"", UpAxis::PlusY, "the file does not say"},
};

class Convention : public ::testing::TestWithParam<ConventionCase> {};

TEST_P(Convention, GivesTheFormatsUpAxisAndWhy) {
  const ConventionCase& c = GetParam();
  std::string why;
  EXPECT_EQ(ryxtour::ConventionalUpAxis(c.extension, &why), c.up);
  EXPECT_NE(why.find(c.says), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(UpAxis, Convention, ::testing::ValuesIn(kConventionCases),
                         [](const auto& info) {
                           // googletest refuses an empty test name, so the row with no extension
                           // is called None.
                           return info.param.extension[0] ? std::string(info.param.extension)
                                                          : std::string("None");
                         });

const char kStl[] =
    "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
    "endloop\nendfacet\nendsolid t\n";

TEST(UpAxisTest, AnImportTakesTheFormatsAxisUnlessTheUserNamesOne) {
  const ryxtour::ImportedModel stl =
      ryxtour::ImportModelMemory(kStl, sizeof kStl - 1, "stl", "t.stl");
  EXPECT_EQ(stl.up, UpAxis::PlusZ);
  EXPECT_NE(stl.upReason.find("STL"), std::string::npos) << stl.upReason;
  EXPECT_TRUE(stl.nodes[0].matrix.empty());  // Z up already: no turn

  ryxtour::ImportOptions options;
  // The same bytes as above with an axis that differs from STL's own, so PlusY in the result has
  // to come from the option.
  options.up = UpAxis::PlusY;
  const ryxtour::ImportedModel turned =
      ryxtour::ImportModelMemory(kStl, sizeof kStl - 1, "stl", "t.stl", options);
  EXPECT_EQ(turned.up, UpAxis::PlusY);
  EXPECT_EQ(turned.upReason, "as --up says");
  EXPECT_EQ(turned.nodes[0].matrix, ryxtour::YUpToZUp());

  glb::Model file;
  file.roots = {0};
  file.meshes.push_back(importtest::Triangle("t"));
  file.nodes = {glb::MakeNode("root", {1}), glb::MakeNode("part", {}, 0)};
  // Again no option is given: Y up here against Z up for the STL text shows that the default
  // follows the format.
  const ryxtour::ImportedModel gltf = importtest::Import(file);
  EXPECT_EQ(gltf.up, UpAxis::PlusY);
  EXPECT_NE(gltf.upReason.find("glTF"), std::string::npos) << gltf.upReason;
}

}  // namespace

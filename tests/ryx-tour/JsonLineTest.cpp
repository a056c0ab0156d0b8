// Trace lines: fields in order, strings escaped, floats that read back bit for bit, paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "scenario/PathText.h"
#include "trace/JsonLine.h"

namespace {

using ryxtour::FormatFloat;
using ryxtour::JsonLine;

std::uint32_t Bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

TEST(FloatFormat, EveryFloatReadsBackToTheSameBits) {
  // A stride through the whole range of finite floats, both signs, subnormals included.
  for (std::uint64_t bits = 0; bits < 0x7F800000u; bits += 0x1F3Bu) {
    for (std::uint32_t sign : {0u, 0x80000000u}) {
      float f;
      const std::uint32_t b = static_cast<std::uint32_t>(bits) | sign;
      std::memcpy(&f, &b, sizeof f);
      const std::string text = FormatFloat(f);
      ASSERT_EQ(Bits(std::strtof(text.c_str(), nullptr)), b) << text;
    }
  }
  EXPECT_EQ(FormatFloat(12.1000004f), "12.1000004");
  EXPECT_EQ(FormatFloat(0.505f), "0.504999995");
  EXPECT_EQ(FormatFloat(1.0f), "1");
}

TEST(FloatFormat, ValuesThatAreNotFiniteAreWrittenAsNull) {
  EXPECT_EQ(FormatFloat(std::numeric_limits<float>::infinity()), "null");
  EXPECT_EQ(FormatFloat(std::nanf("")), "null");
}

TEST(TraceLine, FieldsNestAndStringsAreEscaped) {
  JsonLine line;
  line.BeginObject().Field("ms", 34).Field("name", "a\"b\\c\n\x01");
  line.Key("list").BeginArray().Int(1).Null().BeginObject().Key("x").Bool(true).EndObject();
  line.EndArray().Key("empty").BeginObject().EndObject().EndObject();
  EXPECT_EQ(line.Text(),
            R"({"ms":34,"name":"a\"b\\c\n\u0001","list":[1,null,{"x":true}],"empty":{}})");
}

}  // namespace

// Paths as the trace prints them: names joined, null elements as "-", and a model's
// reps, named by their whole paths, read once, whether a name is written whole or
// after the name of another rep (nameParents, -1 where written whole).
TEST(TracePath, NamesJoinedAndModelPathsReadOnce) {
  struct Case {
    std::vector<std::string> names;
    std::vector<int> path;
    const char* text;
    std::vector<int> nameParents;
  } cases[] = {
      {{"gearbox", "lid"}, {0, 1}, "gearbox / lid", {}},
      {{"gearbox", "lid"}, {0, -1, 1}, "gearbox / - / lid", {}},
      {{"engine", "engine / rod", "engine / rod / pin"}, {0, 1, 2}, "engine / rod / pin", {}},
      {{"engine", "engine / rod"}, {1}, "engine / rod", {}},
      // Only a name that goes on from the whole text so far is read as a path.
      {{"engine", "engineer"}, {0, 1}, "engine / engineer", {}},
      {{"a", "a / "}, {0, 1}, "a / a / ", {}},
      {{"engine", "rod", "pin"}, {0, 1, 2}, "engine / rod / pin", {-1, 0, 1}},
      {{"engine", "rod", "pin"}, {1, 2}, "engine / rod / pin", {-1, 0, 1}},
      {{"engine", "rod", "pin"}, {2}, "engine / rod / pin", {-1, 0, 1}},
      {{"engine", "rod", "pin"}, {0, 2}, "engine / rod / pin", {-1, 0, 1}},
      {{"engine", "rod", "pin"}, {0, -1, 2}, "engine / - / engine / rod / pin", {-1, 0, 1}},
      {{"engine", "rod", "pin"}, {2, 1}, "engine / rod / pin / engine / rod", {-1, 0, 1}},
      {{"x", "rod", "pin"}, {0, 2}, "x / rod / pin", {-1, -1, 1}},
      {{"a", "a / b", "c"}, {0, 1, 2}, "a / b / c", {-1, -1, 1}},
      {{"a", ""}, {0, 1}, "a / a / ", {-1, 0}},
  };
  for (const Case& c : cases) {
    ryxtour::Scenario scenario;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      scenario.reps.emplace_back();
      scenario.SetOwnName(scenario.reps.back(), c.names[i]);
      if (!c.nameParents.empty()) scenario.reps.back().nameParent = c.nameParents[i];
    }
    EXPECT_EQ(ryxtour::PathText(scenario, c.path), c.text);
    // Whole names made one after the other, in any order, are those made one by one.
    ryxtour::RepNames names(scenario);
    for (int rep : {0, 1, 2, 2, 1, 0, 2, 0}) {
      if (rep >= static_cast<int>(c.names.size())) continue;
      EXPECT_EQ(names.Of(rep), ryxtour::RepName(scenario, rep)) << c.text << " " << rep;
    }
  }
}

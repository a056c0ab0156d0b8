/*
 * Turns JSON values into C++ values, or stops the reading by throwing. Each refusal goes through
 * Fail, so a check that returns has passed and the code after it may rely on that. The readers
 * build on each other: ReadCoordinates uses ReadFloats, which uses ReadFloat, which uses
 * ReadNumber, and the pointer is extended on the way down so the error names the exact element. No
 * state is kept between calls.
 */
#include "scenario/JsonFields.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "scenario/ScenarioError.h"

namespace ryxtour {

void Fail(const std::string& pointer, const std::string& message) {
  throw ScenarioError(pointer, message);
}

// The three ways the library stores numbers share one text, since the writer of a file sees no
// difference between them.
const char* TypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "true/false";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "a number";
    default:
      return "a value of another kind";
  }
}

// Does not return, as Fail throws. Callers therefore go on to read the value without an else
// branch.
static void Expect(const Json& value, const std::string& pointer, const char* what) {
  Fail(pointer, std::string("expected ") + what + ", found " + TypeName(value));
}

bool IsComment(const std::string& key, const Json& value, const std::string& objectPointer) {
  if (key != kCommentKey) return false;
  if (!value.is_string())
    Fail(PointerMember(objectPointer, key),
         std::string("a comment (\"//\") is a string, found ") + TypeName(value));
  return true;
}

void RequireObject(const Json& value, const std::string& pointer,
                   std::initializer_list<const char*> allowed) {
  if (!value.is_object()) Expect(value, pointer, "an object");
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (IsComment(it.key(), it.value(), pointer)) continue;
    bool known = false;
    // Compares the text of the keys, not their addresses, because `it.key()` is a std::string.
    for (const char* key : allowed)
      known = known || it.key() == key;
    if (known) continue;
    std::string list;
    for (const char* key : allowed)
      list += std::string(list.empty() ? "" : ", ") + key;
    Fail(PointerMember(pointer, it.key()),
         "unknown key " + Quoted(it.key()) + " (the keys here are: " + list + ")");
  }
}

void RequireArray(const Json& value, const std::string& pointer) {
  if (!value.is_array()) Expect(value, pointer, "an array");
}

void RequireArraySize(const Json& value, const std::string& pointer, std::size_t size,
                      const char* what) {
  // The type is tested first because size() also answers for other types: an object with three
  // members has size 3 too.
  if (value.is_array() && value.size() == size) return;
  Fail(pointer, "expected an array of " + std::to_string(size) + " " + what + ", found " +
                    (value.is_array() ? std::to_string(value.size()) + " values"
                                      : std::string(TypeName(value))));
}

// The result points into `object`, so it is good only while that object lives and keeps the
// member. On a value that is not an object, find() gives end() and the result is null.
const Json* FindMember(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Json& RequireMember(const Json& object, const std::string& pointer, const char* key) {
  const Json* member = FindMember(object, key);
  if (member == nullptr) Fail(pointer, std::string("the key \"") + key + "\" is missing");
  return *member;
}

std::string ReadString(const Json& value, const std::string& pointer) {
  if (!value.is_string()) Expect(value, pointer, "a string");
  return value.get<std::string>();
}

double ReadNumber(const Json& value, const std::string& pointer) {
  if (!value.is_number()) Expect(value, pointer, "a number");
  return value.get<double>();
}

float ReadFloat(const Json& value, const std::string& pointer) {
  const double d = ReadNumber(value, pointer);
  // Tested before the cast, since converting a double outside float's range is undefined. 1e39 is
  // finite as a double but fails here; the negated form also refuses NaN.
  if (!(std::fabs(d) <= FLT_MAX))
    Fail(pointer, "the number " + NumberText(d) + " is too large for a 32-bit float");
  return static_cast<float>(d);
}

// Handles the parser's three number forms separately, so large integers never pass through a
// double. A whole number written with a fraction or exponent is accepted: 3.0 reads as 3, 1e3 as
// 1000.
std::int64_t ReadInteger(const Json& value, const std::string& pointer, std::int64_t lo,
                         std::int64_t hi) {
  if (!value.is_number()) Expect(value, pointer, "an integer");
  bool inRange;
  std::int64_t n = 0;
  // Must come before the is_number_integer() test, which is true for unsigned values as well.
  if (value.is_number_unsigned()) {
    const std::uint64_t u = value.get<std::uint64_t>();
    // The signs of the bounds are checked before the casts: a `hi` of -1 would turn into the
    // largest uint64_t and let every value in.
    inRange = hi >= 0 && u <= static_cast<std::uint64_t>(hi) &&
              (lo <= 0 || u >= static_cast<std::uint64_t>(lo));
    // Above INT64_MAX this result is meaningless, but `inRange` is then already false and `n` is
    // not returned.
    n = static_cast<std::int64_t>(u);
  } else if (value.is_number_integer()) {
    n = value.get<std::int64_t>();
    inRange = n >= lo && n <= hi;
  } else {
    const double d = value.get<double>();
    if (d != std::floor(d)) Fail(pointer, "expected an integer, found " + NumberText(d));
    // Every integral double in [-2^63, 2^63) converts exactly; INT64_MAX reads as 2^63
    // in double, so the bounds are not compared as doubles.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    inRange = d >= -kTwoTo63 && d < kTwoTo63;
    // The cast is undefined outside int64_t's range, so it waits for the test above; `lo` and `hi`
    // are then compared as integers, without rounding.
    if (inRange) {
      n = static_cast<std::int64_t>(d);
      inRange = n >= lo && n <= hi;
    }
  }
  if (!inRange)
    Fail(pointer, "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi) +
                      ", found " + value.dump());
  return n;
}

unsigned char ReadFlag(const Json& value, const std::string& pointer) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  // Checked here so that the message asks for true or false, where ReadInteger would ask for an
  // integer.
  if (!value.is_number()) Expect(value, pointer, "true or false");
  return static_cast<unsigned char>(ReadInteger(value, pointer, 0, 255));
}

template <std::size_t N>
std::array<float, N> ReadFloats(const Json& value, const std::string& pointer) {
  // Comes before the loop because indexing a const array past its end is undefined.
  RequireArraySize(value, pointer, N, "numbers");
  std::array<float, N> out{};
  for (std::size_t i = 0; i < N; ++i)
    out[i] = ReadFloat(value[i], PointerIndex(pointer, i));
  return out;
}
// The template's body is visible only in this source file, so a caller needing another N must have
// its instantiation added here.
template std::array<float, 2> ReadFloats<2>(const Json&, const std::string&);
template std::array<float, 3> ReadFloats<3>(const Json&, const std::string&);

void RequireRange(double value, const std::string& pointer, double lo, bool loIncluded, double hi,
                  bool hiIncluded) {
  // NaN fails both comparisons and is refused whatever the flags say.
  const bool aboveLo = loIncluded ? value >= lo : value > lo;
  const bool belowHi = hiIncluded ? value <= hi : value < hi;
  if (aboveLo && belowHi) return;
  std::string range;
  // An infinite `hi` means no upper limit, so the message gives only the lower one.
  if (!std::isfinite(hi))
    range = (loIncluded ? "of at least " : "above ") + NumberText(lo);
  else
    range = (loIncluded ? "from " : "above ") + NumberText(lo) +
            (hiIncluded ? " to " : " and below ") + NumberText(hi);
  Fail(pointer, "expected a number " + range + ", found " + NumberText(value));
}

void RequireSceneMagnitude(double value, const std::string& pointer) {
  // At the limit a square is 1e36, and FLT_MAX is about 3.4e38, which leaves room to add up a few
  // of them. NaN is refused too.
  if (std::fabs(value) <= kMaxSceneMagnitude) return;
  Fail(pointer, "found " + NumberText(value) +
                    "; scene coordinates, radii, matrix entries and zooms lie within 1e18 "
                    "of 0, so that the camera's distances stay finite (scale the scene down)");
}

std::array<float, 3> ReadCoordinates(const Json& value, const std::string& pointer) {
  // Proves there are three numbers, so the loop can read them again as doubles. The floats would
  // not do for the limit: 1.00000001e18 narrows to a float just below 1e18 and would pass.
  const std::array<float, 3> out = ReadFloats<3>(value, pointer);
  for (std::size_t i = 0; i < 3; ++i)
    RequireSceneMagnitude(value[i].get<double>(), PointerIndex(pointer, i));  // as written
  return out;
}

std::string NumberText(double value) {
  char text[32];
  // Nine significant digits tell any two 32-bit floats apart, and the longest result, with sign
  // and exponent, fits well within the buffer.
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

}  // namespace ryxtour

// Typed reading of a scenario document's values. Each reader takes the value and its
// JSON pointer, and refuses (ScenarioError at that pointer) a value of the wrong type
// or range with a message that says what is expected.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace ryxtour {

using Json = nlohmann::json;

[[noreturn]] void Fail(const std::string& pointer, const std::string& message);

// "a string", "an array", ... for messages.
const char* TypeName(const Json& value);

// The key of a comment, which every object of a scenario may hold once: its value is
// a string, and nothing reads it.
constexpr const char* kCommentKey = "//";
// True for the member `key`: `value` of the object at `objectPointer` when it is a
// comment (refused when its value is not a string).
bool IsComment(const std::string& key, const Json& value, const std::string& objectPointer);

// Refuses a value that is not an object, or an object with a key outside `allowed`
// (comments apart).
void RequireObject(const Json& value, const std::string& pointer,
                   std::initializer_list<const char*> allowed);
void RequireArray(const Json& value, const std::string& pointer);
// Refuses a value that is not an array of `size` elements (`what`: "numbers", ...).
void RequireArraySize(const Json& value, const std::string& pointer, std::size_t size,
                      const char* what);
// The member `key` of an object, or null when it is absent.
const Json* FindMember(const Json& object, const char* key);
// The member `key`, refused when absent.
const Json& RequireMember(const Json& object, const std::string& pointer, const char* key);

std::string ReadString(const Json& value, const std::string& pointer);
double ReadNumber(const Json& value, const std::string& pointer);
// A number that is finite once narrowed to 32 bits.
float ReadFloat(const Json& value, const std::string& pointer);
// An integral number in lo..hi.
std::int64_t ReadInteger(const Json& value, const std::string& pointer, std::int64_t lo,
                         std::int64_t hi);
// true/false, or an integer 0 to 255 (passed on as it is).
unsigned char ReadFlag(const Json& value, const std::string& pointer);

// An array of exactly N numbers, each finite in 32 bits.
template <std::size_t N>
std::array<float, N> ReadFloats(const Json& value, const std::string& pointer);

// The largest magnitude of a scene coordinate, radius or matrix entry, in scene units:
// squares and sums of a few squares of such values (the camera maths' distances)
// stay finite in 32-bit floats. The same bound holds for every rep's sphere once the
// bags above it on a tour path have placed it.
constexpr double kMaxSceneMagnitude = 1e18;

// Refuses `value` (a coordinate, a radius, a matrix entry, a zoom) beyond
// kMaxSceneMagnitude.
void RequireSceneMagnitude(double value, const std::string& pointer);
// An array of three coordinates, each finite in 32 bits and within kMaxSceneMagnitude.
std::array<float, 3> ReadCoordinates(const Json& value, const std::string& pointer);

// Refuses `value` outside [lo, hi] (bounds included when the flags say so).
void RequireRange(double value, const std::string& pointer, double lo, bool loIncluded, double hi,
                  bool hiIncluded);

// Decimal text of a number for messages ("0.5", "-3").
std::string NumberText(double value);

}  // namespace ryxtour

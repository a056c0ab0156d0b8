// One line of JSON output, written field by field in a fixed order.
//
// Numbers: integers as they are; floating-point values with 9 significant digits
// ("%.9g"), so that a 32-bit float reads back to the same float; values that are not
// finite as null (JSON has no word for them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ryxtour {

class JsonLine {
 public:
  JsonLine() { open_.push_back(true); }

  // Writes `"key":` in the open object; the next value goes with it.
  JsonLine& Key(const char* key);
  JsonLine& Int(std::int64_t value);
  JsonLine& Float(double value);
  JsonLine& Bool(bool value);
  JsonLine& Null();
  JsonLine& String(const std::string& value);
  JsonLine& BeginObject();
  JsonLine& EndObject();
  JsonLine& BeginArray();
  JsonLine& EndArray();

  // Key and value in one call.
  JsonLine& Field(const char* key, std::int64_t value) { return Key(key).Int(value); }
  JsonLine& Field(const char* key, const std::string& value) { return Key(key).String(value); }
  JsonLine& Field(const char* key, const char* value) { return Key(key).String(value); }
  JsonLine& FloatField(const char* key, double value) { return Key(key).Float(value); }
  // `[a, b, c]` of floats.
  JsonLine& Floats(const char* key, const float* values, int count);
  JsonLine& Floats(const char* key, const double* values, int count);

  const std::string& Text() const { return text_; }
  // The text written so far, handed over; the line goes on from where it was (inside
  // the same containers), with an empty text.
  std::string TakeText() {
    std::string out;
    out.swap(text_);
    return out;
  }

 private:
  void Separate();
  void Quote(const std::string& value);  // escaped, in quotes (scenario/JsonEscape.h)

  std::string text_;
  std::vector<bool> open_;  // per open container: nothing written in it yet
  bool afterKey_ = false;
};

// "%.9g" of `value`, or "null" when it is not finite.
std::string FormatFloat(double value);

}  // namespace ryxtour

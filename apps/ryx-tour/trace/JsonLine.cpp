/*
 * Appends JSON text to one string and works out the commas itself. Every key and value first
 * passes through Separate, which looks at the flag of the innermost open container; the Begin
 * calls push such a flag and the End calls pop it. The caller must pair each Begin with its End
 * and follow each key with one value.
 */
#include "trace/JsonLine.h"

#include <cmath>
#include <cstdio>

#include "scenario/JsonEscape.h"

namespace ryxtour {

std::string FormatFloat(double value) {
  if (!std::isfinite(value)) return "null";
  // The longest finite result, such as -1.23456789e-308, takes 16 characters and a terminator, so
  // nothing is cut.
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

void JsonLine::Separate() {
  // Key has already placed the comma, so its value adds none: Key("a").Int(1).Key("b").Int(2)
  // gives "a":1,"b":2.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!open_.back()) text_ += ',';
  open_.back() = false;
}

JsonLine& JsonLine::Key(const char* key) {
  Separate();
  Quote(key);
  text_ += ':';
  afterKey_ = true;
  return *this;
}

JsonLine& JsonLine::Int(std::int64_t value) {
  Separate();
  text_ += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::Float(double value) {
  Separate();
  text_ += FormatFloat(value);
  return *this;
}

JsonLine& JsonLine::Bool(bool value) {
  Separate();
  text_ += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::Null() {
  Separate();
  text_ += "null";
  return *this;
}

JsonLine& JsonLine::String(const std::string& value) {
  Separate();
  Quote(value);
  return *this;
}

void JsonLine::Quote(const std::string& value) {
  text_ += '"';
  AppendJsonEscaped(text_, value);
  text_ += '"';
}

JsonLine& JsonLine::BeginObject() {
  Separate();
  text_ += '{';
  // Pushed after Separate, which had to mark the parent as no longer empty.
  open_.push_back(true);
  return *this;
}

JsonLine& JsonLine::EndObject() {
  text_ += '}';
  open_.pop_back();
  return *this;
}

JsonLine& JsonLine::BeginArray() {
  Separate();
  text_ += '[';
  open_.push_back(true);
  return *this;
}

JsonLine& JsonLine::EndArray() {
  text_ += ']';
  open_.pop_back();
  return *this;
}

JsonLine& JsonLine::Floats(const char* key, const float* values, int count) {
  Key(key).BeginArray();
  for (int i = 0; i < count; ++i)
    Float(values[i]);
  return EndArray();
}

JsonLine& JsonLine::Floats(const char* key, const double* values, int count) {
  Key(key).BeginArray();
  for (int i = 0; i < count; ++i)
    Float(values[i]);
  return EndArray();
}

}  // namespace ryxtour

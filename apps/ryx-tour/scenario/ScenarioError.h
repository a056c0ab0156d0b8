// Bad input: what ryx-tour reports with exit status 2.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace ryxtour {

// A fault in a scenario file, at the place `pointer` (a JSON pointer; empty for the
// whole document or for a file that cannot be read).
class ScenarioError : public std::runtime_error {
 public:
  ScenarioError(std::string pointer, const std::string& message)
      : std::runtime_error(message), pointer_(std::move(pointer)) {}
  const std::string& Pointer() const { return pointer_; }

 private:
  std::string pointer_;
};

// The one line ryx-tour prints for it: "FILE: POINTER: what is wrong" (the pointer
// part is left out when there is none). Control characters of the file name and of
// the pointer (a key may hold any) are written as JSON escapes, so the report is one
// line whatever the file holds.
std::string FormatScenarioError(const std::string& file, const ScenarioError& error);

// `text` from a scenario file (a name, a key, a string value) as it goes into a
// message: as a JSON string, quotes included and control characters escaped, so that
// no name can break the message's line or cut it short (a NUL). Text longer than 120
// bytes is cut there, at a character boundary, and marked with "...".
std::string Quoted(const std::string& text);

// JSON pointers (RFC 6901): `base` followed by the member `key` (escaped) or the
// array element `index`.
std::string PointerMember(const std::string& base, const std::string& key);
std::string PointerIndex(const std::string& base, std::size_t index);

}  // namespace ryxtour

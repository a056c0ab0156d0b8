// Text written into a JSON string, for the trace's lines and the messages that quote
// a scenario's text.
#pragma once

#include <string>

namespace ryxtour {

// Appends `value` to `out` as the inside of a JSON string: quotes and backslashes
// escaped, every control character (the NUL included) written as an escape, so the
// text stays on one line.
void AppendJsonEscaped(std::string& out, const std::string& value);

}  // namespace ryxtour

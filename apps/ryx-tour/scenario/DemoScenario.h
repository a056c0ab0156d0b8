// The bundled example scenario (examples/demo.json), embedded at build time so that
// `ryx-tour demo` works wherever the program is.
#pragma once

#include <string>

namespace ryxtour {

std::string DemoScenarioText();

}  // namespace ryxtour

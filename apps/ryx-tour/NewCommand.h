// `ryx-tour new [orbit|views]`: prints a commented starter scenario on stdout.
#pragma once

#include <string>

namespace ryxtour {

// `tour`: "orbit" (the default) or "views". Exit 0; 2 for another tour name.
int NewCommand(const std::string& tour);

}  // namespace ryxtour

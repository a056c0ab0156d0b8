/*
 * Prints the starter scenario for the named tour, refusing unknown names before anything reaches
 * stdout.
 */
#include "NewCommand.h"

#include <cstdio>

#include "Commands.h"
#include "scenario/StarterScenario.h"

namespace ryxtour {

int NewCommand(const std::string& tour) {
  if (tour != "orbit" && tour != "views") {
    std::fprintf(stderr, "ryx-tour: new: unknown tour \"%s\" (expected orbit or views)\n",
                 tour.c_str());
    return kExitBadInput;
  }
  const std::string text =
      StarterScenarioText(tour == "orbit" ? StarterTour::Orbit : StarterTour::Views);
  // Written by length, so the text is never taken as a format string.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return kExitOk;
}

}  // namespace ryxtour

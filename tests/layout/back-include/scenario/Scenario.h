/*
 * Holds the name that a run hands to its observer.
 */
#pragma once

#include <string>

struct Scenario {
  std::string name;
};

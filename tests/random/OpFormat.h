// Formatting shared by the episode's operations: result codes and numbers for the log.
#pragma once

#include <string>

#include "RyxOrvPlayController.h"

// "S_OK", "E_FAIL", or what else a call returned; `escaped` marks a call that threw.
std::string ResultName(long result);
// A float or double with every digit that tells it apart.
std::string Num(double v);

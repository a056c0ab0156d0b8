/*
 * Declares an observer that keeps the inherited, empty OnEnd.
 */
#pragma once

#include "RyxVizViewer.h"
#include "run/Runner.h"

struct Writer : Observer {};

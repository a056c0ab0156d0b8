// The tour modes the controller plays, and the one place that picks a mode's
// description from the navigation mode.
#pragma once

#include "common/TourMode.h"

// The description of `navigationMode`: 1 the orbit tour, every other value the
// standard-views tour.
const TourMode& TourModeFor(int navigationMode);

// The most steps any mode gives a path: it bounds the path count whose step count an
// int holds, in every mode alike.
int MostStepsPerPath();

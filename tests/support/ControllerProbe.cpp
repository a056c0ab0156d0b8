// The probe's one reach into the controller: the pointer to its tour.
#include "ControllerProbe.h"

namespace controller_probe {
namespace {

using TourPointer = RyxOrvTour* RyxOrvPlayController::*;
TourPointer tourPointer = nullptr;

// Access to the member named is not checked in an explicit instantiation: the one
// below hands the pointer to `tourPointer` when the program starts.
template <TourPointer M>
struct Expose {
  static const bool exposed;
};
template <TourPointer M>
const bool Expose<M>::exposed = (tourPointer = M, true);
template struct Expose<&RyxOrvPlayController::_tour>;

}  // namespace

RyxOrvTour& TourOf(const RyxOrvPlayController& c) {
  return *(c.*tourPointer);
}

}  // namespace controller_probe

// The step record's own reading of its leaf.
#include "common/PlayStep.h"

#include "RyxRep.h"

Ryx3DRep* PlayStep::Leaf() const {
  return leafRef != nullptr ? leafRef->GetRep() : nullptr;
}

// Placeholder: ghosting and forced materials are being written.
#include "RyxOrvPlayController.h"

void RyxOrvPlayController::GhostScene(Ryx3DViewpoint&) {}
void RyxOrvPlayController::DeactivateForcedMaterials(Ryx3DBagRep*) {}
void RyxOrvPlayController::RestoreGhostedBags() {}
void RyxOrvPlayController::ReactivateForcedMaterials() {}

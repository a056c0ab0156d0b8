// A host command that tours two parts with highlight and waits for the end, as a
// command of the real host would: exit 0 when ReplayDone came and the scene was
// given back as it was.
#include <cstdio>

#include "RyxApplication.h"
#include "RyxOrvPlayController.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"

int main() {
  RyxApplication app;  // virtual time: the whole tour plays at once
  RyxApplication::SetMainApplication(&app);
  int status = 1;
  {
    RyxVizViewer viewer(640, 480);
    // The scene: an assembly of two parts, shown in the viewer's main viewpoint.
    Ryx3DPLMBagRep* assembly = Ryx3DPLMBagRep::CreateRep();
    viewer.GetMain3DViewpoint().AddRep(assembly);
    list<RyxRepPath> paths;  // ours; the paths in it pass to the controller
    Ryx3DRep* parts[2];
    for (int i = 0; i < 2; ++i) {
      const float x = i == 0 ? -2.0f : 2.0f;
      Ryx3DRep* part = parts[i] = Ryx3DRep::CreateRep();
      part->SetModelIdentificator(
          new RyxModelIdentificator(new RyxModelObject({"RyxIPLMProducts"})));
      part->SetBoundingElement(Ryx3DBoundingSphere(RyxMathPointf(x, 0, 0), 1.0f, 5));
      assembly->AddChild(part);
      paths.Append(new RyxRepPath({assembly, part}));
    }

    RyxOrvPlayController* tour = RyxOrvPlayController::GetController();
    bool done = false;
    const int listener = tour->GetCallbackManager()->Subscribe(
        RyxOrvPlayController::ReplayDone(),
        [&](const char*, void*, RyxNotification*, void*, int) { done = true; }, nullptr);
    if (tour->Play(&paths, &viewer, 0, 1, RyxOrvPlayController::Orbit) == S_OK) {
      // Ghosted while the tour runs, given back when it ends.
      const bool ghosted = assembly->GetMaterial() != nullptr;
      app.RunUntilIdle(60 * 1000, [&] { return done; });
      const bool restored = assembly->GetMaterial() == nullptr;
      std::printf("tour ended: %s, scene ghosted %s, restored %s\n", done ? "yes" : "no",
                  ghosted ? "yes" : "no", restored ? "yes" : "no");
      status = done && ghosted && restored ? 0 : 1;
    }
    tour->GetCallbackManager()->Unsubscribe(listener);
    paths.RemoveAll();  // the controller deleted the paths when the tour ended
    for (Ryx3DRep* part : parts)
      part->DestroyRep();
    assembly->DestroyRep();
  }
  RyxRunExitFunctions();  // the host's exit: the controller is deleted
  RyxApplication::SetMainApplication(nullptr);
  return status;
}

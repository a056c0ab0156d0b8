// A host command that tours two parts with highlight and waits for the end, as a
// command of the real host would: exit 0 when ReplayDone came and the scene was
// given back as it was. docs/integrating.md prints this file and explains each step.
#include <RyxApplication.h>
#include <RyxCommand.h>
#include <RyxOrvPlayController.h>
#include <RyxRep.h>
#include <RyxVizViewer.h>

#include <cstdio>

// The host's own command. It hears of the tour's end through a member function
// subscribed with AddCallback (step 5); its destructor drops what it still holds.
class TourCommand : public RyxCommand {
 public:
  TourCommand() : RyxCommand(nullptr, "TourCommand") {}

  // A subscriber method: the arguments of every callback (event, publisher,
  // notification, client data, callback id); the tour's notifications carry nothing.
  void OnReplayDone(const char*, void*, RyxNotification*, void*, int) { done = true; }

  bool done = false;  // ReplayDone came
};

// Tours two parts of an assembly in a viewer of its own; 0 when the tour ended and gave
// the scene back.
int TourTwoParts(RyxOrvPlayController& tour, RyxApplication& app) {
  RyxVizViewer viewer(640, 480);  // 3
  Ryx3DPLMBagRep* assembly = Ryx3DPLMBagRep::CreateRep();
  viewer.GetMain3DViewpoint().AddRep(assembly);

  list<RyxRepPath> paths;  // 4: ours; the paths in it pass to the controller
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

  TourCommand command;  // 5
  const int doneId = command.AddCallback(
      &tour, RyxOrvPlayController::ReplayDone(),
      static_cast<RyxCallbackMethod>(&TourCommand::OnReplayDone), nullptr);
  int positions = 0;  // the same with a lambda, on the controller's callback manager
  const int posId = tour.GetCallbackManager()->Subscribe(
      RyxOrvPlayController::PosChanged(),
      [&](const char*, void*, RyxNotification*, void*, int) { ++positions; }, nullptr);

  int status = 1;
  if (doneId != 0 && posId != 0 &&
      tour.Play(&paths, &viewer, 0, 1, RyxOrvPlayController::Orbit) == S_OK) {  // 6
    const bool ghosted = assembly->GetMaterial() != nullptr;
    // 7: the event loop until the tour has ended, and not past one minute from now on
    // the clock (the first argument is a time on the clock, not a duration).
    app.RunUntilIdle(app.NowMs() + 60 * 1000, [&] { return command.done; });
    const bool restored = assembly->GetMaterial() == nullptr;
    std::printf("tour ended: %s, scene ghosted %s, restored %s, %d positions\n",
                command.done ? "yes" : "no", ghosted ? "yes" : "no", restored ? "yes" : "no",
                positions);
    status = command.done && ghosted && restored ? 0 : 1;
  }

  command.RemoveCallback(&tour, doneId);  // 8
  tour.GetCallbackManager()->Unsubscribe(posId);
  paths.RemoveAll();  // the controller deleted the paths when the tour ended
  for (Ryx3DRep* part : parts)
    part->DestroyRep();
  assembly->DestroyRep();
  return status;
}

int main() {
  RyxApplication app;  // 1: virtual time, so the whole tour plays at once
  RyxApplication::SetMainApplication(&app);
  RyxOrvPlayController* tour = RyxOrvPlayController::GetController();  // 2
  const int status = tour != nullptr ? TourTwoParts(*tour, app) : 1;
  RyxRunExitFunctions();  // 9: the host's exit: the controller is deleted
  RyxApplication::SetMainApplication(nullptr);
  return status;
}

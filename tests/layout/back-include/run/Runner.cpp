#include "run/Runner.h"

// The back include: the runner reaches up into what observes it.
#include "output/Writer.h"

void Run(const Scenario& scenario, Observer& observer) { observer.OnEnd(scenario); }

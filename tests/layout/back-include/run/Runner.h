/*
 * Declares a run and the observer that hears its end.
 */
#pragma once

#include "scenario/Scenario.h"

struct Observer {
  virtual ~Observer() = default;
  virtual void OnEnd(const Scenario&) {}
};

void Run(const Scenario& scenario, Observer& observer);

// Helpers shared by the host layer's tests.
#pragma once

#include <vector>

#include "RyxApplication.h"
#include "RyxCommand.h"

// A plain command: a time-out target and a subscriber.
class TestCommand : public RyxCommand {
 public:
  TestCommand() : RyxCommand(nullptr, nullptr) {}
  // Counts its calls and remembers the last callback id.
  void Heard(const char*, void*, RyxNotification*, void*, int id) {
    ++calls;
    lastId = id;
  }
  int calls = 0;
  int lastId = 0;
};

// What fired when: the tags of the time-outs, in firing order, and the clock times.
struct Firings {
  RyxApplication* app = nullptr;
  std::vector<int> tags;
  std::vector<double> ms;
};

// assimp's warnings and errors during one import, collected instead of printed.
//
// assimp logs through one process-wide logger. While an AssimpMessages lives, that
// logger is one of ours that keeps every warning and error; the destructor puts
// assimp's silent default back. Imports run one at a time (ryx-tour has one thread).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ryxtour {

class AssimpMessages {
 public:
  AssimpMessages();
  ~AssimpMessages();
  AssimpMessages(const AssimpMessages&) = delete;
  AssimpMessages& operator=(const AssimpMessages&) = delete;

  struct Log;  // what the logger collects

  // The warnings so far, each distinct text once, in the order first met, with
  // " (N times)" when it came more than once.
  std::vector<std::string> Warnings() const;

 private:
  std::shared_ptr<Log> log_;  // shared with the installed logger, which assimp owns
};

}  // namespace ryxtour

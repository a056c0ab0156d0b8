#include "import/AssimpMessages.h"

#include <assimp/DefaultLogger.hpp>
#include <assimp/Logger.hpp>

#include <memory>
#include <utility>

#include "import/NodeNames.h"

namespace ryxtour {

struct AssimpMessages::Log {
  std::vector<std::pair<std::string, int>> warnings;  // text, times
  void Add(const std::string& raw) {
    std::string text = ReaderText(raw);  // it may quote the file: escaped, one line
    for (auto& [seen, times] : warnings) {
      if (seen == text) {
        ++times;
        return;
      }
    }
    warnings.emplace_back(std::move(text), 1);
  }
};

namespace {

class CollectingLogger : public Assimp::Logger {
 public:
  explicit CollectingLogger(std::shared_ptr<AssimpMessages::Log> log)
      : Logger(Assimp::Logger::NORMAL), log_(std::move(log)) {}
  bool attachStream(Assimp::LogStream*, unsigned int) override { return false; }
  bool detachStream(Assimp::LogStream*, unsigned int) override { return false; }

 private:
  void OnDebug(const char*) override {}
  void OnVerboseDebug(const char*) override {}
  void OnInfo(const char*) override {}
  void OnWarn(const char* message) override { log_->Add(message ? message : ""); }
  // An error that fails the import comes back through the importer's error string
  // too; the others are warnings as far as the tour is concerned.
  void OnError(const char* message) override { log_->Add(message ? message : ""); }

  std::shared_ptr<AssimpMessages::Log> log_;
};

}  // namespace

AssimpMessages::AssimpMessages() : log_(std::make_shared<Log>()) {
  Assimp::DefaultLogger::set(new CollectingLogger(log_));  // assimp frees the one it had
}

AssimpMessages::~AssimpMessages() {
  Assimp::DefaultLogger::kill();  // frees ours, back to assimp's silent logger
}

std::vector<std::string> AssimpMessages::Warnings() const {
  std::vector<std::string> out;
  for (const auto& [text, times] : log_->warnings)
    out.push_back(times == 1 ? text : text + " (" + std::to_string(times) + " times)");
  return out;
}

}  // namespace ryxtour

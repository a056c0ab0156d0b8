#include "PendingFile.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ryxtour::render {
namespace {
std::atomic<unsigned> nextTemp{0};
}

PendingFile::PendingFile(std::string path) : path_(std::move(path)) {
  const std::size_t slash = path_.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  temp_ = dir + "." + name + "." + std::to_string(getpid()) + "-" +
          std::to_string(nextTemp.fetch_add(1)) + ".part";
}

PendingFile::~PendingFile() {
  Discard();
}

bool PendingFile::Commit(std::string* error) {
  if (done_) return true;
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    *error = "cannot write " + path_ + ": " + std::strerror(errno);
    Discard();
    return false;
  }
  done_ = true;
  return true;
}

void PendingFile::Discard() {
  if (done_) return;
  std::remove(temp_.c_str());
  done_ = true;
}

}  // namespace ryxtour::render

// A file written under a temporary name in its own folder and renamed to its real name
// only once it is complete, so that an interrupted or failed write never leaves a
// truncated file under the name the user gave (an older file of that name stays as it
// was until the new one replaces it whole).
#pragma once

#include <string>

namespace ryxtour::render {

class PendingFile {
 public:
  // `path` is the file's real name; nothing is made on disk yet.
  explicit PendingFile(std::string path);
  // Removes the temporary file unless it was committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Where to write: ".NAME.PID-N.part" beside the real name, in the same folder so that
  // the rename cannot cross file systems.
  const std::string& TempPath() const { return temp_; }
  const std::string& Path() const { return path_; }
  // Renames the temporary file to the real name; false with `error` saying why.
  bool Commit(std::string* error);
  // Removes the temporary file (a failed write).
  void Discard();

  // Removes the temporary file of every PendingFile not yet committed or discarded, for
  // a program about to die of a signal (its destructors will not run). Async-signal-
  // safe: only unlink(2) on paths copied when each file was made. A file removed so
  // cannot be committed any more.
  static void RemoveAllNow();

 private:
  std::string path_;
  std::string temp_;
  int slot_ = -1;  // its entry in the registry RemoveAllNow reads, -1 for none
  bool done_ = false;
};

}  // namespace ryxtour::render

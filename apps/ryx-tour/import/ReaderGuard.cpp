#include "import/ReaderGuard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "import/ModelTransfer.h"
#include "import/NodeNames.h"

namespace ryxtour {
namespace {

// Whether the child's address space can be bounded (see the header).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kBoundsMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool kBoundsMemory = false;
#else
constexpr bool kBoundsMemory = true;
#endif
#else
constexpr bool kBoundsMemory = true;
#endif

// The child's exit statuses besides 0.
constexpr int kChildOutOfMemory = 3;  // while handing the model back, after its first byte
constexpr int kChildCannotWrite = 4;  // the pipe broke

constexpr char kModelMessage = 'M';
constexpr char kRefusalMessage = 'E';

constexpr std::size_t kReadChunk = std::size_t{1} << 20;

std::string Gibibytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g GiB", static_cast<double>(bytes) / (1u << 30));
  return text;
}

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// --- The child ---

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      _exit(kChildCannotWrite);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The address space the child uses already (what the fork brought), in bytes.
std::uint64_t AddressSpaceInUse() {
  unsigned long pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

void Isolate(std::uint64_t memoryBytes) {
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    if (null > 2) close(null);
  }
  sigset_t faults;
  sigemptyset(&faults);
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGINT, SIGPIPE}) {
    std::signal(s, SIG_DFL);
    sigaddset(&faults, s);
  }
  sigprocmask(SIG_UNBLOCK, &faults, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (kBoundsMemory) {
    const std::uint64_t bound = AddressSpaceInUse() + memoryBytes;
    const rlimit space{static_cast<rlim_t>(bound), static_cast<rlim_t>(bound)};
    setrlimit(RLIMIT_AS, &space);
  }
}

[[noreturn]] void RunChild(const std::function<ImportedModel()>& read, int fd,
                           std::uint64_t memoryBytes, pid_t parent) {
  Isolate(memoryBytes);
  if (getppid() != parent) _exit(kChildCannotWrite);  // the parent died before PDEATHSIG
  if (const char* test = std::getenv("RYX_TOUR_TEST_READER_SIGNAL"))
    if (const int signal = std::atoi(test); signal > 0) std::raise(signal);
  std::string refusal;
  bool started = false;
  try {
    const ImportedModel model = read();
    started = true;
    WriteAll(fd, &kModelMessage, 1);
    WriteModel(model, [fd](const char* data, std::size_t size) { WriteAll(fd, data, size); });
    close(fd);  // the parent sees the end now, not once this process's memory is freed
    _exit(0);
  } catch (const ModelError& e) {
    refusal = e.what();
  } catch (const std::bad_alloc&) {
    if (started) _exit(kChildOutOfMemory);
    refusal = "the reader ran out of memory on this file";
    if (kBoundsMemory) refusal += " (it may take " + Gibibytes(memoryBytes) + ")";
  } catch (const std::exception& e) {
    refusal = "the reader failed on this file: " + ReaderText(e.what());
  } catch (...) {
    refusal = "the reader failed on this file, without saying why";
  }
  if (started) _exit(kChildCannotWrite);
  WriteAll(fd, &kRefusalMessage, 1);
  WriteAll(fd, refusal.data(), refusal.size());
  _exit(0);
}

// --- The parent ---

// The deadline passed while the parent waited for the child's bytes.
struct TimedOut {};

// Reads up to `size` bytes of `fd` into `data` as they come: 0 at the end of the
// stream. Throws TimedOut once `deadline` has passed.
std::size_t ReadSome(int fd, std::chrono::steady_clock::time_point deadline, char* data,
                     std::size_t size) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw TimedOut();
    pollfd wait{fd, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(std::min<long long>(left.count() + 1, 60000)));
    if (ready < 0 && errno != EINTR)
      throw ModelError(std::string("cannot hear the reader: ") + std::strerror(errno));
    if (ready <= 0) continue;
    const ssize_t n = read(fd, data, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR && errno != EAGAIN)
      throw ModelError(std::string("cannot hear the reader: ") + std::strerror(errno));
  }
}

int Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

// Reaps `pid` on a short-lived thread, or here when it has ended already or no thread
// can be started.
void ReapBeside(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) return;
  try {
    std::thread([pid] { Reap(pid); }).detach();
  } catch (const std::system_error&) {
    Reap(pid);
  }
}

std::string Ending(int status, std::uint64_t memoryBytes) {
  if (status == -1) return "the reader's process was lost";
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = strsignal(signal);
    const std::string what =
        "signal " + std::to_string(signal) + (name != nullptr ? std::string(", ") + name : "");
    if (signal == SIGINT) return "the reader was interrupted (" + what + ")";
    if (signal == SIGKILL)
      return "the reader was killed (" + what + "), perhaps by the system for lack of memory";
    return "the reader crashed on this file (" + what + ")";
  }
  const int code = WEXITSTATUS(status);
  if (code == kChildOutOfMemory)
    return "the reader ran out of memory on this file" +
           (kBoundsMemory ? " (it may take " + Gibibytes(memoryBytes) + ")" : std::string());
  return "the reader ended without handing the model back (exit status " + std::to_string(code) +
         ")";
}

}  // namespace

bool BoundsReaderMemory() {
  return kBoundsMemory;
}

std::uint64_t DefaultReaderMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  const std::uint64_t half =
      pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) / 2
                            : 0;
  return std::max<std::uint64_t>(half, std::uint64_t{2} << 30);
}

ImportedModel ReadInChild(const std::function<ImportedModel()>& read, const ReaderLimits& limits) {
  const std::uint64_t memory = limits.memoryBytes > 0 ? limits.memoryBytes : DefaultReaderMemory();
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0)
    throw ModelError(std::string("cannot start the reader: ") + std::strerror(errno));
  fcntl(ends[0], F_SETPIPE_SZ, static_cast<int>(kReadChunk));  // fewer, larger reads; may fail
  // The child must not write out again what the parent's buffers hold.
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    close(ends[0]), close(ends[1]);
    throw ModelError(std::string("cannot start the reader: ") + std::strerror(error));
  }
  if (pid == 0) {
    close(ends[0]);
    RunChild(read, ends[1], memory, parent);
  }
  close(ends[1]);

  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(std::isfinite(limits.seconds) ? limits.seconds : 0));
  const int fd = ends[0];
  const ByteSource source = [fd, deadline](char* data, std::size_t size) {
    return ReadSome(fd, deadline, data, size);
  };
  // The model is made as its bytes come, while the child still writes them; what went
  // wrong with the child comes before what is wrong with its bytes.
  char kind = 0;
  std::string refusal;
  ImportedModel model;
  bool timedOut = false, damaged = false;
  std::string damage;
  try {
    if (source(&kind, 1) == 1) {
      if (kind == kModelMessage) {
        model = ReadModel(source);
      } else {
        char text[4096];
        while (const std::size_t n = source(text, sizeof text))
          refusal.append(text, n);
      }
    }
  } catch (const TimedOut&) {
    timedOut = true;
  } catch (const ModelError& e) {
    damaged = true;
    damage = e.what();
  } catch (...) {  // the parent's own trouble (out of memory): no child left behind
    close(fd);
    kill(pid, SIGKILL);
    Reap(pid);
    throw;
  }
  close(fd);
  // A whole model (its end seen, every index checked) needs nothing more of the child,
  // which is freeing its memory by now: waiting for that would cost a large model's
  // import a tenth more, so a thread of its own reaps it.
  if (kind == kModelMessage && !timedOut && !damaged) {
    ReapBeside(pid);
    return model;
  }
  // A child that is still there after its bytes went wrong or its time passed is ended;
  // one that refused the file has left or is leaving by itself.
  if (timedOut || damaged) kill(pid, SIGKILL);
  const int status = Reap(pid);
  if (timedOut)
    throw ReaderTimeout("gave up after " + SecondsText(limits.seconds) +
                        " s: the reader did not finish within its time bound");
  const bool killedHere =
      damaged && status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (!killedHere &&
      (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || kind == 0))
    throw ModelError(Ending(status, memory));
  if (damaged) throw ModelError(damage);
  if (kind == kRefusalMessage) throw ModelError(refusal);
  if (kind != kModelMessage) throw ModelError("the reader handed back something other than a model");
  return model;
}

}  // namespace ryxtour

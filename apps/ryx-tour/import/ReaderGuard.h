// Model readers run in a child process, so that a reader that crashes, aborts, hangs or
// runs out of memory on a damaged or hostile file costs one line of error, not the
// program. Any reader goes through it: the guard runs a function that reads and
// converts a file into an ImportedModel, whichever library does the reading.
//
// How (Linux):
// - The parent flushes its standard streams and forks. The child points its standard
//   input, output and error at /dev/null (nothing a reader prints reaches the terminal,
//   a trace on standard output or the parent's input), gives the fault signals
//   (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), SIGINT and SIGPIPE their default
//   action (so that a fault ends the child by its signal, under the sanitizers too),
//   dumps no core, dies with the parent (PR_SET_PDEATHSIG), and bounds its address
//   space (RLIMIT_AS) to ReaderLimits::memoryBytes.
// - The child runs the read, then writes one message to a pipe and leaves with
//   _exit(0), running no exit handler and destroying nothing (the parent's buffers,
//   exit functions and leak checks stay the parent's):
//     'M' followed by the model in the form of ModelTransfer.h, or
//     'E' followed by the text of the refusal (a ModelError's message; running out of
//         memory is one too), up to the end of the stream.
// - The parent makes the model as its bytes come, reading the pipe to its end within
//   ReaderLimits::seconds of wall-clock time. A whole model (its end seen, every index
//   in range) is the result: the child, which is freeing its memory by then, is reaped
//   by a short-lived thread of its own instead of waited for. Otherwise the parent
//   reaps the child, and only a refusal from a child that exited with status 0 counts;
//   anything else is a ModelError saying what became of the reader (killed by signal
//   N, gave up after N s, ended without handing the model back). A child over its time
//   is killed (SIGKILL) and reaped: none is left behind.
//
// Under AddressSanitizer (and the other sanitizers that reserve their shadow memory up
// front) the address space is not bounded: their reservations alone pass any bound a
// model could use, so the child would fail its first allocation. The time bound holds.
//
// Imports run one at a time, before the program starts other threads (the renderer's,
// a window's): the child of a fork has only the thread that forked.
//
// For tests only: when the environment variable RYX_TOUR_TEST_READER_SIGNAL holds a
// signal number, the child raises that signal before it reads, as a reader crashing on
// the file would.
#pragma once

#include <cstdint>
#include <functional>

#include "import/ImportedModel.h"

namespace ryxtour {

// A reader stopped at its time bound; the message says after how long.
class ReaderTimeout : public ModelError {
 public:
  using ModelError::ModelError;
};

// The time bound when none is given, in seconds of wall-clock time.
constexpr double kDefaultReaderSeconds = 120;

struct ReaderLimits {
  double seconds = kDefaultReaderSeconds;  // wall-clock time the read may take, > 0
  std::uint64_t memoryBytes = 0;           // the child's address space; 0: DefaultReaderMemory()
};

// The memory bound when none is given: half the machine's physical memory, at least
// 2 GiB.
std::uint64_t DefaultReaderMemory();

// Whether this build bounds the child's address space (not under the sanitizers).
bool BoundsReaderMemory();

// What `read` returns, read in a child process under `limits`. Throws ModelError (whose
// message does not name the file, as ModelImport's do not) for whatever `read` refuses,
// and for a reader that crashed, ran out of memory or ended without the model;
// ReaderTimeout for one that ran out of time.
ImportedModel ReadInChild(const std::function<ImportedModel()>& read, const ReaderLimits& limits);

}  // namespace ryxtour

// An ImportedModel as bytes: how the reader's child process (ReaderGuard.h) hands the
// converted model back to ryx-tour, so that the file is read and converted once, in the
// child, and never parsed a second time.
//
// Both ends are the same program (the child is a fork), so numbers travel in the
// machine's own byte order and sizes; the form is not a file format and is never
// stored. Every field of ImportedModel travels, in the order of ModelTransfer.cpp.
//
// Adding a field to ImportedModel (or to a struct it holds): write it in WriteModel and
// read it back in ReadModel at the same place, both in ModelTransfer.cpp, and raise
// kTransferVersion there. The round-trip test (tests/import/ModelTransferTest.cpp)
// compares every field; extend it too.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "import/ImportedModel.h"

namespace ryxtour {

// Where WriteModel puts its bytes: called with each filled buffer, in order. It may
// throw; WriteModel lets that through.
using ByteSink = std::function<void(const char* data, std::size_t size)>;

// Where ReadModel takes its bytes from: fills up to `size` bytes at `data` and returns
// how many, 0 at the end of the bytes. It may throw; ReadModel lets that through.
using ByteSource = std::function<std::size_t(char* data, std::size_t size)>;

// Writes `model` to `sink`, in buffers of up to 1 MiB (a large array goes as it is).
void WriteModel(const ImportedModel& model, const ByteSink& sink);

// The model written by WriteModel, taken from `source` up to its end as it comes (the
// arrays straight into the meshes' own): every mesh is made again on the host
// (RyxMesh::MakeWithBounds, with the sphere that came with it) from the same arrays, each texture once for all its meshes. Throws
// ModelError when the bytes are not one whole model in this form (cut short, with
// something left over, or with indices that point nowhere).
ImportedModel ReadModel(const ByteSource& source);

// ReadModel over `size` bytes at `data`.
ImportedModel ReadModel(const char* data, std::size_t size);

}  // namespace ryxtour

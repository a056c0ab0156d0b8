// The GIF writer on a tour's own frames: how large the animation is, how close what it
// shows is to the frames (SSIM of the luma, mean and worst frame), and its time per
// frame. The frames are a folder of numbered PNG files, as `ryx-tour play MODEL
// --highlight --png DIR --size 480x360` writes them, named by RYX_GIF_FRAMES (the
// benchmark skips without it); RYX_GIF_COMPARE may name a GIF made of the same frames
// by another writer, measured alongside (size and SSIM only).
//   RYX_GIF_FRAMES=frames ./bench_gif_frames
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GifFrames.h"
#include "render/GifWriter.h"
#include "ImageCompare.h"
#include "render/ImageFiles.h"

namespace {

using ryxtour::render::GifSettings;
using ryxtour::render::GifWriter;
using ryxtour::render::Image;

constexpr double kFps = 15;

std::string FramePath(const std::string& dir, long i) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%05ld.png", i);
  return dir + name;
}

long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// SSIM of each frame time against the frame: mean and worst.
void Fidelity(const std::string& dir, const std::string& gif, benchmark::State& state) {
  double sum = 0, worst = 1;
  long counted = 0;
  const ryxtest::GifPlayback played =
      ryxtest::PlayGif(gif, kFps, [&](const Image& canvas, long first, long count) {
        for (long j = first; j < first + count; ++j) {
          Image frame;
          std::string error;
          if (!ryxtour::render::ReadPng(FramePath(dir, j), &frame, &error)) return;
          const double s = ryxtest::Ssim(canvas, frame);
          sum += s, worst = std::min(worst, s), ++counted;
        }
      });
  state.counters["MB"] = FileSize(gif) / 1e6;
  state.counters["ssim"] = counted > 0 ? sum / counted : 0;
  state.counters["ssim_worst"] = worst;
  state.counters["frames"] = static_cast<double>(counted);
  state.counters["palettes"] = played.localMaps + 1;
}

void BM_GifOfFrames(benchmark::State& state) {
  const char* dir = std::getenv("RYX_GIF_FRAMES");
  if (dir == nullptr) {
    state.SkipWithError("RYX_GIF_FRAMES names no folder of frames");
    return;
  }
  const std::string out = std::string(dir) + "/../bench-gif-frames.gif";
  GifSettings settings;
  settings.tolerance = static_cast<int>(state.range(0));
  settings.dither = state.range(1) != 0;
  double seconds = 0;
  long frames = 0;
  for (auto _ : state) {
    Image first;
    std::string error;
    if (!ryxtour::render::ReadPng(FramePath(dir, 0), &first, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    auto writer = GifWriter::Open(out, first.width, first.height, kFps, &error, settings);
    for (long i = 0;; ++i) {
      Image frame;
      if (!ryxtour::render::ReadPng(FramePath(dir, i), &frame, &error)) break;
      const auto start = std::chrono::steady_clock::now();
      writer->Add(frame, 1, &error);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ++frames;
    }
    writer->Close(&error);
  }
  Fidelity(dir, out, state);
  state.counters["ms_per_frame"] = frames > 0 ? seconds * 1000 / frames : 0;
}

void BM_OtherGif(benchmark::State& state) {
  const char* dir = std::getenv("RYX_GIF_FRAMES");
  const char* gif = std::getenv("RYX_GIF_COMPARE");
  if (dir == nullptr || gif == nullptr) {
    state.SkipWithError("RYX_GIF_FRAMES and RYX_GIF_COMPARE name no frames and GIF");
    return;
  }
  for (auto _ : state) {
  }
  Fidelity(dir, gif, state);
}

// (tolerance, dither)
BENCHMARK(BM_GifOfFrames)
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({6, 0})
    ->Args({0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_OtherGif)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

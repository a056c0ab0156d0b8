// An animated GIF written frame by frame through giflib, with palettes from
// libimagequant, made to be small enough to send:
//  - one palette serves as long as it fits the pictures (its error on a frame stays
//    within twice its error on the frame it was made for): it is the file's global
//    colour table, and a new one (a local table) is made only where the pictures
//    change too much for it, as at a cut to another element's colours;
//  - each frame holds only the rectangle that changed, and inside it a pixel that still
//    shows its colour (within the tolerance) is left transparent, the frame before
//    showing through, so what stands still costs next to nothing;
//  - dithering (libimagequant's own) is optional: it hides banding in gradients but
//    makes the file larger.
// The file is written under a temporary name and renamed when complete; quantising
// runs on the calling thread alone (no OpenMP team that would spin beside the
// renderer's threads).
#pragma once

#include <memory>
#include <string>

#include "render/FrameSink.h"

namespace ryxtour::render {

struct GifSettings {
  bool dither = false;
  // A pixel is drawn again when a channel of what it shows is off by more than this
  // (0 to 255) from the new picture's and the palette does better. 0 keeps every
  // frame as close to its picture as the palette allows; more makes the file smaller
  // and the faint shading of ghosts lag behind (bench/gif_frames measures both).
  int tolerance = 0;
};

class GifWriter : public FrameSink {
 public:
  // Opens `path`'s temporary file; null with `error` when it cannot be written.
  static std::unique_ptr<GifWriter> Open(const std::string& path, int width, int height, double fps,
                                         std::string* error, const GifSettings& settings = {});
  // Without Close, the temporary file is removed: no GIF is left.
  ~GifWriter() override;
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Appends `image` (of the size given to Open) shown for `frames` frame times.
  bool Add(const Image& image, int frames, std::string* error) override;
  // Completes the file and renames it to its name; false when anything failed.
  bool Close(std::string* error) override;

  // Palettes made so far (1 when one served the whole animation).
  int PaletteCount() const;

 private:
  GifWriter() = default;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ryxtour::render

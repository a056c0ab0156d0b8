// Plays an animated GIF back as a viewer shows it: each image drawn over the canvas in
// its rectangle, its transparent pixels leaving what was there (the GIF writer's
// frames keep what is below), handed out with the frame times it stands for.
#pragma once

#include <gif_lib.h>

#include <cmath>
#include <functional>
#include <string>

#include "render/Image.h"

namespace ryxtest {

struct GifPlayback {
  int images = 0;
  long frames = 0;   // frame times in all, from the delays
  int localMaps = 0;  // images with a colour table of their own
  std::string error;  // empty when the file was read whole
};

// Calls `shown(canvas, first, count)` per image: the canvas after it, shown from
// output frame `first` for `count` frame times at `fps` (delays are hundredths,
// rounded on the running total as the writer does).
inline GifPlayback PlayGif(
    const std::string& path, double fps,
    const std::function<void(const ryxtour::render::Image&, long, long)>& shown) {
  GifPlayback result;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    result.error = GifErrorString(code);
    return result;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    result.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &code);
    return result;
  }
  ryxtour::render::Image canvas(gif->SWidth, gif->SHeight);
  long centis = 0, framesBefore = 0;
  for (int k = 0; k < gif->ImageCount; ++k) {
    const SavedImage& image = gif->SavedImages[k];
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, k, &control);
    const ColorMapObject* map =
        image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (image.ImageDesc.ColorMap != nullptr) ++result.localMaps;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; map != nullptr && y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        if (index == control.TransparentColor || index >= map->ColorCount) continue;
        if (d.Left + x >= canvas.width || d.Top + y >= canvas.height) continue;
        std::uint8_t* p = canvas.At(d.Left + x, d.Top + y);
        const GifColorType& c = map->Colors[index];
        p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
      }
    centis += control.DelayTime;
    const long framesAfter = std::lround(centis * fps / 100.0);
    shown(canvas, framesBefore, framesAfter - framesBefore);
    framesBefore = framesAfter;
  }
  result.images = gif->ImageCount;
  result.frames = framesBefore;
  DGifCloseFile(gif, &code);
  return result;
}

}  // namespace ryxtest

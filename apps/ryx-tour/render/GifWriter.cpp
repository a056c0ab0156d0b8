#include "render/GifWriter.h"

#include <gif_lib.h>
#include <libimagequant.h>
#include <omp.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/PendingFile.h"

namespace ryxtour::render {
namespace {

// The palette index of "unchanged": the frame before shows through.
constexpr int kTransparent = 255;
// A palette serves while its error on a frame stays within kPaletteSlack times its
// error on the frame it was made for (or kPaletteFloor, for pictures it fits exactly).
constexpr double kPaletteSlack = 2.0;
constexpr double kPaletteFloor = 4.0;

// Mean square error per channel of `indices` through `palette` against `image`.
double RemapError(const Image& image, const std::vector<std::uint8_t>& indices,
                  const liq_palette& palette) {
  double sum = 0;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const liq_color& c = palette.entries[indices[i] < palette.count ? indices[i] : 0];
    const std::uint8_t* p = &image.rgba[i * 4];
    const double d[3] = {double(c.r) - p[0], double(c.g) - p[1], double(c.b) - p[2]};
    sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  }
  return indices.empty() ? 0 : sum / (3.0 * indices.size());
}

int ChannelDistance(const std::uint8_t* a, const std::uint8_t* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// Pixels from (left, top) to (right, bottom), both included.
struct Rectangle {
  int left, top, right, bottom;
};

}  // namespace

struct GifWriter::State {
  explicit State(const std::string& path) : file(path) {}
  PendingFile file;
  GifFileType* gif = nullptr;
  GifSettings settings;
  int width = 0, height = 0;
  double fps = 15;
  long framesWritten = 0;  // frame times written so far
  liq_attr* attributes = nullptr;
  std::vector<std::uint8_t> indices;
  std::vector<std::uint8_t> shown;  // RGB of the picture as shown after the last frame
  bool started = false;             // the screen descriptor is written
  // The palette in use, kept from frame to frame while it serves, with the error it
  // had on the frame it was made for; `global` while it is the file's global table.
  liq_result* palette = nullptr;
  GifColorType colors[256] = {};
  double paletteError = 0;
  bool global = false;
  int palettes = 0;

  ~State() {
    if (gif != nullptr) {
      int code = 0;
      EGifCloseFile(gif, &code);
    }
    if (palette != nullptr) liq_result_destroy(palette);
    if (attributes != nullptr) liq_attr_destroy(attributes);
  }

  std::string Failure() const {
    return "cannot write the animation " + file.Path() + ": " +
           (errno != 0 ? std::strerror(errno) : GifErrorString(gif->Error));
  }

  // The screen, with the first palette as its global colour table, and the loop.
  bool Start(const ColorMapObject* map) {
    started = true;
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    // Loop for ever (the application extension browsers read).
    static const GifByteType kLoop[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK;
    ok = ok && EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK;
    ok = ok && EGifPutExtensionBlock(gif, 3, kLoop) == GIF_OK;
    ok = ok && EGifPutExtensionTrailer(gif) == GIF_OK;
    return ok;
  }

  // `indices` set to `image` through the palette in use, or through a new one when
  // it no longer fits (its error measured here: libimagequant computes it only on
  // request); false when libimagequant fails.
  bool Remap(const Image& image) {
    // libimagequant's OpenMP team would spin between its short parallel loops on the
    // cores the renderer draws with: this thread quantises alone.
    omp_set_num_threads(1);
    liq_image* input =
        liq_image_create_rgba(attributes, image.rgba.data(), image.width, image.height, 0);
    if (input == nullptr) return false;
    const bool fits =
        palette != nullptr &&
        liq_write_remapped_image(palette, input, indices.data(), indices.size()) == LIQ_OK &&
        RemapError(image, indices, *liq_get_palette(palette)) <=
            std::max(kPaletteSlack * paletteError, kPaletteFloor);
    const bool ok = fits || NewPalette(input);
    if (!fits && ok) paletteError = RemapError(image, indices, *liq_get_palette(palette));
    liq_image_destroy(input);
    return ok;
  }

  // Marks as transparent in `indices` each pixel that keeps showing what it shows
  // (within the tolerance of the new picture, or nearer to it than the palette's
  // colour), notes what the others now show, and returns the rectangle around them
  // (one pixel at the corner when nothing changed). The first frame is all changed.
  Rectangle MarkUnchanged(const Image& image) {
    const bool first = !started;
    Rectangle r{width, height, -1, -1};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * width + x;
        const GifColorType& c = colors[indices[i]];
        const std::uint8_t candidate[3] = {c.Red, c.Green, c.Blue};
        const std::uint8_t* target = &image.rgba[i * 4];
        std::uint8_t* now = &shown[i * 3];
        if (!first && ChannelDistance(now, target) <=
                          std::max(settings.tolerance, ChannelDistance(candidate, target))) {
          indices[i] = kTransparent;
          continue;
        }
        std::memcpy(now, candidate, 3);
        r.left = std::min(r.left, x), r.right = std::max(r.right, x);
        r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y);
      }
    if (r.right < 0) r = Rectangle{0, 0, 0, 0};
    return r;
  }

  // Writes the rectangle `r` of `indices` as the next image, shown for `frames` frame
  // times (the screen first, before the first image).
  bool Write(const Rectangle& r, int frames) {
    const bool first = !started;
    ColorMapObject* map = GifMakeMapObject(256, colors);
    errno = 0;
    bool ok = map != nullptr && (started || Start(map));
    // Delays in hundredths of a second, rounded on the running total so that they add
    // up to the frame times.
    const auto centis = [&](long n) { return std::lround(n * 100.0 / fps); };
    const long delay = centis(framesWritten + frames) - centis(framesWritten);
    framesWritten += frames;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = static_cast<int>(std::max(2L, std::min(delay, 65535L)));
    control.TransparentColor = first ? NO_TRANSPARENT_COLOR : kTransparent;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, r.left, r.top, w, h, false, global ? nullptr : map) == GIF_OK;
    for (int y = r.top; ok && y <= r.bottom; ++y)
      ok = EGifPutLine(gif, &indices[static_cast<std::size_t>(y) * width + r.left], w) == GIF_OK;
    if (map != nullptr) GifFreeMapObject(map);
    return ok;
  }

  // Makes a new palette for `input` and remaps it; false when libimagequant fails.
  bool NewPalette(liq_image* input) {
    if (palette != nullptr) liq_result_destroy(palette);
    palette = nullptr;
    if (liq_image_quantize(input, attributes, &palette) != LIQ_OK) return false;
    liq_set_dithering_level(palette, settings.dither ? 1.0f : 0.0f);
    if (liq_write_remapped_image(palette, input, indices.data(), indices.size()) != LIQ_OK)
      return false;
    const liq_palette* p = liq_get_palette(palette);
    for (auto& c : colors)
      c = GifColorType{0, 0, 0};
    for (unsigned i = 0; i < p->count && i < 256; ++i)
      colors[i] = GifColorType{p->entries[i].r, p->entries[i].g, p->entries[i].b};
    ++palettes;
    global = !started;
    return true;
  }
};

std::unique_ptr<GifWriter> GifWriter::Open(const std::string& path, int width, int height,
                                           double fps, std::string* error,
                                           const GifSettings& settings) {
  std::unique_ptr<GifWriter> writer(new GifWriter());
  writer->state_ = std::make_unique<State>(path);
  State& s = *writer->state_;
  const int fd = open(s.file.TempPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    *error = "cannot write the animation " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  int code = 0;
  s.gif = EGifOpenFileHandle(fd, &code);
  if (s.gif == nullptr) {
    close(fd);
    *error = "cannot write the animation " + path + ": " + GifErrorString(code);
    return nullptr;
  }
  s.settings = settings;
  s.settings.tolerance = std::clamp(settings.tolerance, 0, 255);
  s.width = width;
  s.height = height;
  s.fps = fps;
  s.attributes = liq_attr_create();
  liq_set_speed(s.attributes, 8);
  liq_set_max_colors(s.attributes, kTransparent);  // the last index marks unchanged pixels
  s.indices.resize(static_cast<std::size_t>(width) * height);
  s.shown.resize(static_cast<std::size_t>(width) * height * 3);
  return writer;
}

GifWriter::~GifWriter() = default;

int GifWriter::PaletteCount() const {
  return state_->palettes;
}

bool GifWriter::Add(const Image& image, int frames, std::string* error) {
  State& s = *state_;
  if (s.gif == nullptr || frames <= 0) return s.gif != nullptr;
  if (image.width != s.width || image.height != s.height) {
    *error = "a frame of another size than the animation's";
    return false;
  }
  if (!s.Remap(image)) {
    *error = "a frame could not be reduced to 256 colours";
    return false;
  }
  const Rectangle changed = s.MarkUnchanged(image);
  if (!s.Write(changed, frames)) {
    *error = s.Failure();
    return false;
  }
  return true;
}

bool GifWriter::Close(std::string* error) {
  State& s = *state_;
  if (s.gif == nullptr) return true;
  errno = 0;
  if (!s.started && !s.Start(nullptr)) {
    *error = s.Failure();
    return false;
  }
  int code = 0;
  const int result = EGifCloseFile(s.gif, &code);
  s.gif = nullptr;
  if (result != GIF_OK) {
    *error = "cannot write the animation " + s.file.Path() + ": " +
             (errno != 0 ? std::strerror(errno) : GifErrorString(code));
    s.file.Discard();
    return false;
  }
  return s.file.Commit(error);
}

}  // namespace ryxtour::render

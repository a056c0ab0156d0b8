#include "ImageFiles.h"

#include <gif_lib.h>
#include <libimagequant.h>
#include <png.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace ryxtour::render {
namespace {

std::string Reason(const std::string& what, const std::string& path) {
  return "cannot write " + what + " " + path + ": " + std::strerror(errno);
}

// libpng reports errors by longjmp; this keeps the message.
void PngError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text != nullptr) *text = message;
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// The parts of writing and reading that libpng may leave by longjmp: nothing of these
// frames is changed after setjmp but through pointers.
bool WriteBody(png_structp png, png_infop info, std::FILE* file, const Image& image,
               std::uint8_t* row) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* src = image.At(0, y);
    for (int x = 0; x < image.width; ++x)
      std::memcpy(&row[static_cast<std::size_t>(x) * 3], src + x * 4, 3);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

bool ReadBody(png_structp png, png_infop info, std::FILE* file, Image* image) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_strip_16(png);
  png_set_palette_to_rgb(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  *image = Image(static_cast<int>(png_get_image_width(png, info)),
                 static_cast<int>(png_get_image_height(png, info)));
  for (int y = 0; y < image->height; ++y)
    png_read_row(png, image->At(0, y), nullptr);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const Image& image, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = Reason("the picture", path);
    return false;
  }
  std::string pngError;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, PngError, PngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 3);
  const bool ok =
      png != nullptr && info != nullptr && WriteBody(png, info, file, image, row.data());
  png_destroy_write_struct(&png, &info);
  const bool closed = std::fclose(file) == 0;
  if (!ok || !closed) {
    *error =
        !ok ? "cannot write the picture " + path + ": " + pngError : Reason("the picture", path);
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, Image* image, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string pngError;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &pngError, PngError, PngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool ok = png != nullptr && info != nullptr && ReadBody(png, info, file, image);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  if (!ok) *error = "cannot read " + path + ": " + pngError;
  return ok;
}

// ---------------------------------------------------------------- GIF

namespace {
// The palette index of "unchanged": a pixel that shows the same colour as in the frame
// before is left transparent, which compresses to almost nothing where the picture
// stands still (the background).
constexpr int kTransparent = 255;
// A palette serves at most this many frames, and while its error on a frame stays
// within kPaletteSlack times its error on the frame it was made for (or kPaletteFloor).
constexpr int kPaletteFrames = 150;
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
}  // namespace

struct GifWriter::State {
  GifFileType* gif = nullptr;
  std::string path;
  int width = 0, height = 0;
  double fps = 15;
  long framesWritten = 0;  // frame times written so far
  liq_attr* attributes = nullptr;
  std::vector<std::uint8_t> indices;
  std::vector<std::uint8_t> shown;  // RGB of the picture as shown after the last frame
  bool first = true;
  // The palette in use, kept from frame to frame while it serves (so that what stands
  // still keeps its colours and is left transparent), with the quality it had.
  liq_result* palette = nullptr;
  double paletteError = 0;
  int paletteAge = 0;
};

std::unique_ptr<GifWriter> GifWriter::Open(const std::string& path, int width, int height,
                                           double fps, std::string* error) {
  int code = 0;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    *error = "cannot write the animation " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  GifFileType* gif = EGifOpenFileHandle(fd, &code);
  if (gif == nullptr) {
    close(fd);
    *error = "cannot write the animation " + path + ": " + GifErrorString(code);
    return nullptr;
  }
  std::unique_ptr<GifWriter> writer(new GifWriter());
  writer->state_ = std::make_unique<State>();
  State& s = *writer->state_;
  s.gif = gif;
  s.path = path;
  s.width = width;
  s.height = height;
  s.fps = fps;
  s.attributes = liq_attr_create();
  liq_set_speed(s.attributes, 8);
  liq_set_max_colors(s.attributes, kTransparent);  // the last index marks unchanged pixels
  s.indices.resize(static_cast<std::size_t>(width) * height);
  s.shown.resize(static_cast<std::size_t>(width) * height * 3);
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK;
  // Loop for ever (the application extension browsers read).
  static const GifByteType kLoop[] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK;
  ok = ok && EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK;
  ok = ok && EGifPutExtensionBlock(gif, 3, kLoop) == GIF_OK;
  ok = ok && EGifPutExtensionTrailer(gif) == GIF_OK;
  if (!ok) {
    *error = "cannot write the animation " + path + ": " + GifErrorString(gif->Error);
    return nullptr;
  }
  return writer;
}

GifWriter::~GifWriter() {
  if (state_ == nullptr) return;
  if (state_->gif != nullptr) {
    int code = 0;
    EGifCloseFile(state_->gif, &code);
  }
  if (state_->palette != nullptr) liq_result_destroy(state_->palette);
  if (state_->attributes != nullptr) liq_attr_destroy(state_->attributes);
}

bool GifWriter::Add(const Image& image, int frames, std::string* error) {
  State& s = *state_;
  if (s.gif == nullptr || frames <= 0) return s.gif != nullptr;
  if (image.width != s.width || image.height != s.height) {
    *error = "a frame of another size than the animation's";
    return false;
  }
  liq_image* input =
      liq_image_create_rgba(s.attributes, image.rgba.data(), image.width, image.height, 0);
  if (input == nullptr) {
    *error = "a frame could not be reduced to 256 colours";
    return false;
  }
  // Remap with the palette in use; make a new one when it has grown old or no longer
  // fits this frame (its error measured here: libimagequant computes it only on
  // request).
  bool remapped = false;
  if (s.palette != nullptr && s.paletteAge < kPaletteFrames) {
    remapped =
        liq_write_remapped_image(s.palette, input, s.indices.data(), s.indices.size()) == LIQ_OK &&
        RemapError(image, s.indices, *liq_get_palette(s.palette)) <=
            std::max(kPaletteSlack * s.paletteError, kPaletteFloor);
  }
  if (!remapped) {
    if (s.palette != nullptr) liq_result_destroy(s.palette);
    s.palette = nullptr;
    if (liq_image_quantize(input, s.attributes, &s.palette) != LIQ_OK) {
      liq_image_destroy(input);
      *error = "a frame could not be reduced to 256 colours";
      return false;
    }
    liq_set_dithering_level(s.palette, 0.0f);
    liq_write_remapped_image(s.palette, input, s.indices.data(), s.indices.size());
    s.paletteError = RemapError(image, s.indices, *liq_get_palette(s.palette));
    s.paletteAge = 0;
  }
  ++s.paletteAge;
  const liq_palette* palette = liq_get_palette(s.palette);
  GifColorType colors[256] = {};
  for (unsigned i = 0; i < palette->count && i < 256; ++i)
    colors[i] = GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
  ColorMapObject* map = GifMakeMapObject(256, colors);
  liq_image_destroy(input);
  for (std::size_t i = 0; i < s.indices.size(); ++i) {
    const GifColorType& c = colors[s.indices[i]];
    std::uint8_t* shown = &s.shown[i * 3];
    if (!s.first && shown[0] == c.Red && shown[1] == c.Green && shown[2] == c.Blue) {
      s.indices[i] = kTransparent;
    } else {
      shown[0] = c.Red, shown[1] = c.Green, shown[2] = c.Blue;
    }
  }
  const bool first = s.first;
  s.first = false;

  // Delays in hundredths of a second, rounded on the running total so that they add
  // up to the frame times.
  const auto centis = [&](long n) { return std::lround(n * 100.0 / s.fps); };
  const long delay = centis(s.framesWritten + frames) - centis(s.framesWritten);
  s.framesWritten += frames;
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = static_cast<int>(std::max(2L, std::min(delay, 65535L)));
  control.TransparentColor = first ? NO_TRANSPARENT_COLOR : kTransparent;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  bool ok = map != nullptr;
  ok = ok && EGifPutExtension(s.gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
  ok = ok && EGifPutImageDesc(s.gif, 0, 0, s.width, s.height, false, map) == GIF_OK;
  for (int y = 0; ok && y < s.height; ++y)
    ok = EGifPutLine(s.gif, &s.indices[static_cast<std::size_t>(y) * s.width], s.width) == GIF_OK;
  if (map != nullptr) GifFreeMapObject(map);
  if (!ok) *error = "cannot write the animation " + s.path + ": " + GifErrorString(s.gif->Error);
  return ok;
}

bool GifWriter::Close(std::string* error) {
  State& s = *state_;
  if (s.gif == nullptr) return true;
  int code = 0;
  errno = 0;
  const int result = EGifCloseFile(s.gif, &code);
  s.gif = nullptr;
  if (result != GIF_OK) {
    *error = "cannot write the animation " + s.path + ": " +
             (errno != 0 ? std::strerror(errno) : GifErrorString(code));
    return false;
  }
  return true;
}

}  // namespace ryxtour::render

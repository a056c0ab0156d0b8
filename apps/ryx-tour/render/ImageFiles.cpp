/*
 * Moves an Image to and from a PNG file through libpng. WritePng and ReadPng own the file, the
 * libpng structs and the error text, while WriteBody and ReadBody hold the calls that may end in a
 * longjmp back to their own setjmp. On a failure PngError stores the message in the string handed
 * over at creation, the body returns false, and the outer function cleans up and reports it.
 * WritePng commits its temporary file only after it has been closed without error.
 */
#include "render/ImageFiles.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/PendingFile.h"

namespace ryxtour::render {
namespace {

// Reads errno, so it must run before another call can change it.
std::string Reason(const std::string& what, const std::string& path) {
  return "cannot write " + what + " " + path + ": " + std::strerror(errno);
}

// libpng reports errors by longjmp; this keeps the message.
void PngError(png_structp png, png_const_charp message) {
  // The error pointer is the pngError string given to png_create_*_struct.
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text != nullptr) *text = message;
  // libpng requires that an error handler does not return to it.
  png_longjmp(png, 1);
}
// Warnings are dropped: they neither stop the work nor reach the caller's error text.
void PngWarning(png_structp, png_const_charp) {}

// The parts of writing and reading that libpng may leave by longjmp: nothing of these
// frames is changed after setjmp but through pointers.
bool WriteBody(png_structp png, png_infop info, std::FILE* file, const Image& image,
               std::uint8_t* row) {
  // Zero on the direct call; nonzero when PngError jumps back here.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* src = image.At(0, y);
    // Alpha is dropped: pixel x moves from byte 4x to byte 3x, so pixel 2 goes from 8 to 6.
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
  // These conversions bring rows to the four bytes per pixel that Image holds: 16-bit samples
  // become 8-bit, palette and gray become RGB, and rows without alpha get 0xff. They must be set
  // before png_read_update_info.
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
  // Under a temporary name until whole: a run that is stopped never leaves half a
  // picture under the name asked for.
  PendingFile pending(path);
  std::FILE* file = std::fopen(pending.TempPath().c_str(), "wb");
  if (file == nullptr) {
    *error = Reason("the picture", path);
    return false;
  }
  std::string pngError;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, PngError, PngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Allocated here rather than in WriteBody, so that a longjmp skips no destructor of it.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 3);
  const bool ok =
      png != nullptr && info != nullptr && WriteBody(png, info, file, image, row.data());
  png_destroy_write_struct(&png, &info);
  // Closing flushes what is still buffered, so a full disk may show only here.
  const bool closed = std::fclose(file) == 0;
  if (!ok || !closed) {
    *error =
        !ok ? "cannot write the picture " + path + ": " + pngError : Reason("the picture", path);
    return false;
  }
  return pending.Commit(error);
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
  // Runs on success and failure alike; libpng accepts null structs here.
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  if (!ok) *error = "cannot read " + path + ": " + pngError;
  return ok;
}

}  // namespace ryxtour::render

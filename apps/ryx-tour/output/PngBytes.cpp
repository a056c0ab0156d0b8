/*
 * Encodes an RGBA picture with libpng into a byte vector: PngBytes checks the size and owns the
 * libpng structures, while Encode drives the writing and Append collects the output.
 */
#include "output/PngBytes.h"

#include <png.h>

#include <csetjmp>

namespace ryxtour {
namespace {

// May be called many times for one picture, so it adds to the end.
void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Given explicitly because libpng's default flush would treat the vector pointer as a FILE.
void Flush(png_structp) {}

// libpng reports errors by longjmp; nothing with a destructor lives across it here.
bool Encode(png_structp png, png_infop info, int width, int height, const std::uint8_t* rgba,
            std::vector<std::uint8_t>* out) {
  // Any libpng error in the calls below jumps back here with a nonzero value.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, out, Append, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgba + static_cast<std::size_t>(y) * width * 4));
  png_write_end(png, info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> PngBytes(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> out;
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return out;
  png_infop info = png_create_info_struct(png);
  const bool ok = info != nullptr && Encode(png, info, width, height, rgba.data(), &out);
  // Runs on success and failure alike; the info pointer is passed only if it was created.
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  // A failure midway leaves part of a file in the vector, so it is dropped.
  if (!ok) out.clear();
  return out;
}

}  // namespace ryxtour

// Pictures to files and back: PNG through libpng (GifWriter.h writes animations).
#pragma once

#include <cstdio>
#include <string>

#include "render/Image.h"

namespace ryxtour::render {

// Writes `image` as an 8-bit RGB PNG, under a temporary name renamed to `path` once
// complete (PendingFile.h); false with `error` saying why.
bool WritePng(const std::string& path, const Image& image, std::string* error);
// Reads an 8-bit RGB or RGBA PNG (tests' reference pictures).
bool ReadPng(const std::string& path, Image* image, std::string* error);

}  // namespace ryxtour::render

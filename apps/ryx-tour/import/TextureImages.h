// Base-colour textures of a model's materials: the images a file embeds or names
// beside it, decoded to 8-bit RGBA (PNG, JPEG, TGA, BMP and the other formats of
// Debian's stb_image).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "RyxMesh.h"

namespace ryxtour {

// The largest texture side read; a larger image is refused (its memory).
constexpr int kMaxTextureSide = 8192;

// The image in `size` bytes at `data`, or null with `error` saying why (not an image
// stb_image reads, larger than kMaxTextureSide per side).
std::shared_ptr<const RyxTexture> DecodeImage(const unsigned char* data, std::size_t size,
                                              std::string* error);

// The image a model file names as `uri`, read from `folder` (the model's, with its
// final "/", or "" for the current one). Only a relative name that stays inside that
// folder is read: an absolute one, one with a ".." element or one with a scheme
// ("http:", "data:") is refused, so that a model cannot make ryx-tour read files
// elsewhere. "%20" and the like are decoded. Null with `error`.
std::shared_ptr<const RyxTexture> ReadImageBeside(const std::string& folder, const std::string& uri,
                                                  std::string* error);

}  // namespace ryxtour

/*
 * Loads texture images as RGBA pixels, from memory or from a file named by a model.
 * ReadImageBeside decodes the URI, checks that the name stays below the model's folder, reads the
 * bytes and passes them to DecodeImage, which checks the dimensions before decoding. Both report
 * failure as a null pointer with the reason in *error, which must point to a string and is left
 * untouched on success.
 */
#include "import/TextureImages.h"

#include <stb_image.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <limits>
#include <vector>

namespace ryxtour {
namespace {

// `uri` with its %XX escapes decoded; false when one is malformed.
bool Unescape(const std::string& uri, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      out->push_back(uri[i]);
      continue;
    }
    if (i + 2 >= uri.size() || std::isxdigit(static_cast<unsigned char>(uri[i + 1])) == 0 ||
        std::isxdigit(static_cast<unsigned char>(uri[i + 2])) == 0)
      return false;
    // Both digits were checked above, so stoi cannot throw here.
    out->push_back(static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16)));
    i += 2;
  }
  return true;
}

// Whether `name` is relative and stays in its folder: no leading "/", no ".."
// element, no scheme, no NUL.
bool StaysInside(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
  const std::size_t colon = name.find(':');
  // With no slash at all, find returns npos, which is greater than any colon position, so "a:b" is
  // refused too; "maps/a:b" passes because its slash comes first.
  if (colon != std::string::npos && name.find('/') > colon) return false;  // a scheme
  std::size_t from = 0;
  // The bound includes size() so that an empty element after a final slash ends the walk normally.
  // Only an element that is exactly two dots is refused: "a/../b" fails, "..a.png" passes.
  while (from <= name.size()) {
    std::size_t slash = name.find('/', from);
    if (slash == std::string::npos) slash = name.size();
    if (name.compare(from, slash - from, "..") == 0 && slash - from == 2) return false;
    from = slash + 1;
  }
  return true;
}

}  // namespace

std::shared_ptr<const RyxTexture> DecodeImage(const unsigned char* data, std::size_t size,
                                              std::string* error) {
  if (data == nullptr || size == 0) {
    *error = "the image is empty";
    return nullptr;
  }
  // stb_image takes the length as an int, so a larger size has to be refused before the cast.
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    *error = "the image is too large";
    return nullptr;
  }
  const int length = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  // This reads the dimensions without decoding the pixels, so an oversized image is turned away
  // before memory for it is allocated.
  if (stbi_info_from_memory(data, length, &w, &h, &channels) == 0) {
    *error = std::string("not an image that can be read (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) {
    *error = "the image is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, beyond " +
             std::to_string(kMaxTextureSide) + " per side";
    return nullptr;
  }
  // The final 4 makes stb_image return four channels whatever the file holds; channels still
  // receives the file's own count and must not be used to size the buffer.
  unsigned char* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (pixels == nullptr) {
    *error = std::string("the image cannot be decoded (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  auto texture = std::make_shared<RyxTexture>();
  texture->width = w;
  texture->height = h;
  texture->rgba.assign(
      pixels, pixels + std::size_t{4} * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  stbi_image_free(pixels);
  return texture;
}

std::shared_ptr<const RyxTexture> ReadImageBeside(const std::string& folder, const std::string& uri,
                                                  std::string* error) {
  std::string name;
  // Decoding has to come before the check: "%2E%2E/a.png" shows its ".." element only once it is
  // unescaped.
  if (!Unescape(uri, &name) || !StaysInside(name)) {
    *error = "only an image beside the model or in a folder below it is read";
    return nullptr;
  }
  // The two are joined as they are, so a folder that is not empty must end with a slash.
  const std::string path = folder + name;
  struct stat info {};
  // A directory or a pipe is refused here, before fopen, which could block on a pipe.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = "no such file beside the model";
    return nullptr;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *error = "the file cannot be read";
    return nullptr;
  }
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (bytes.size() > (std::size_t{1} << 30)) break;  // no image of ours is that large
  }
  // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
  // before the stream is closed.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    *error = "the file cannot be read";
    return nullptr;
  }
  return DecodeImage(bytes.data(), bytes.size(), error);
}

}  // namespace ryxtour

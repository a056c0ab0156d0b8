/*
 * Composes text pictures in memory and lays them over a frame as one textured quad. The image
 * builders need no GL: they size an image, fill it with the band colour and draw the text into it.
 * Draw then uploads that image into the overlay's single texture and blends it at a pixel
 * position, so any picture can follow any other through the same object. Create has to succeed
 * first, and the same context must be current for drawing and destruction.
 */
#include "render/WindowOverlay.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "render/BitmapFont.h"
#include "render/GlProgram.h"

namespace ryxtour::render {
namespace {

// A quad placed in clip space by `place` (x0, y0, x1, y1), sampling the image with its
// first row at the top.
const char* kVertex = R"(#version 330 core
uniform vec4 place;
out vec2 uv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  uv = vec2(corner.x, 1.0 - corner.y);
  gl_Position = vec4(mix(place.xy, place.zw, corner), 0.0, 1.0);
}
)";
// `picture` is not set in this code; a sampler uniform starts at 0, which is why Draw binds the
// texture to unit 0.
const char* kFragment = R"(#version 330 core
uniform sampler2D picture;
in vec2 uv;
out vec4 colour;
void main() { colour = texture(picture, uv); }
)";

constexpr std::uint8_t kBand[4] = {12, 14, 18, 190};  // translucent near-black
constexpr std::array<std::uint8_t, 3> kText{240, 240, 240};

void Fill(Image& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      std::copy(kBand, kBand + 4, image.At(x, y));
}

}  // namespace

// `error` must not be null, as a failed link prefixes the message in place. The half-built object
// is then destroyed, and its destructor skips the names still at 0.
std::unique_ptr<WindowOverlay> WindowOverlay::Create(std::string* error) {
  std::unique_ptr<WindowOverlay> o(new WindowOverlay());
  o->program_ = LinkProgram(kVertex, kFragment, error);
  if (o->program_ == 0) {
    *error = "the window's overlay: " + *error;
    return nullptr;
  }
  o->placeLocation_ = glGetUniformLocation(o->program_, "place");
  // Stays without attributes, since the shader derives the corners from gl_VertexID, but a core
  // context refuses to draw with no vertex array bound.
  glGenVertexArrays(1, &o->vertexArray_);
  glGenTextures(1, &o->texture_);
  glBindTexture(GL_TEXTURE_2D, o->texture_);
  // The default minifying filter expects mipmaps, which are not made here; without this the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return o;
}

WindowOverlay::~WindowOverlay() {
  if (texture_ != 0) glDeleteTextures(1, &texture_);
  if (vertexArray_ != 0) glDeleteVertexArrays(1, &vertexArray_);
  if (program_ != 0) glDeleteProgram(program_);
}

// Leaves the viewport changed and depth test, culling and blending off, so a caller that draws 3D
// afterwards must set up its own state again.
void WindowOverlay::Draw(const Image& image, int x, int y, int width, int height) const {
  if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0) return;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colours are not premultiplied: over a white pixel the band's red gives 12 × 190/255 + 255 ×
  // 65/255, about 74.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, image.rgba.data());
  // In an 800 pixel wide view, a 200 pixel image at x = 300 spans -0.25 to 0.25.
  const float x0 = 2.0f * x / width - 1, x1 = 2.0f * (x + image.width) / width - 1;
  // Clip space has y up, so y0 is the bottom edge: 60 rows at y = 0 of 600 span 0.8 to 1.
  const float y0 = 1 - 2.0f * (y + image.height) / height, y1 = 1 - 2.0f * y / height;
  glUniform4f(placeLocation_, x0, y0, x1, y1);
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  glDisable(GL_BLEND);
}

Image CaptionImage(int width, const std::string& top, const std::string& bottom, int scale) {
  const int pad = 3 * scale;
  const int lines = bottom.empty() ? 1 : 2;
  Image image(std::max(1, width), lines * kGlyphHeight * scale + 2 * pad);
  Fill(image);
  // Whole characters that fit between the margins, 0 when the strip is narrower than them. `scale`
  // must not be 0, as it divides here.
  const int room = std::max(0, (image.width - 2 * pad) / (kGlyphWidth * scale));
  DrawText(image, pad, pad, FitTextKeepingEnd(top, room), kText, scale);
  if (lines == 2)
    DrawText(image, pad, pad + kGlyphHeight * scale, FitText(bottom, room), kText, scale);
  return image;
}

Image TextBoxImage(const std::string* lines, int count, int scale) {
  const int pad = 4 * scale;
  std::size_t longest = 0;
  for (int i = 0; i < count; ++i)
    longest = std::max(longest, lines[i].size());
  // Sized from the longest line, so no text needs cutting; with `count` 0 just the margins remain,
  // 16 × 16 pixels at scale 2.
  Image image(static_cast<int>(longest) * kGlyphWidth * scale + 2 * pad,
              count * (kGlyphHeight + 2) * scale + 2 * pad);
  Fill(image);
  for (int i = 0; i < count; ++i)
    DrawText(image, pad, pad + i * (kGlyphHeight + 2) * scale, lines[i], kText, scale);
  return image;
}

}  // namespace ryxtour::render

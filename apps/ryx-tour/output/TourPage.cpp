/*
 * Builds the page by filling two marks in the bundled template: the escaped title, then the .glb
 * in base64.
 */
#include "output/TourPage.h"

#include "output/GltfTour.h"
#include "output/PlayerPageData.h"

namespace ryxtour {
namespace {

constexpr const char* kTitleMark = "@RYX_TOUR_TITLE@";
constexpr const char* kDataMark = "@RYX_TOUR_DATA@";

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '@':
        out += "&#64;";
        break;  // no mark can come out of a title
      default:
        out += c;
    }
  }
  return out;
}

// `page` with each `mark` replaced by `text`.
void Replace(std::string& page, const std::string& mark, const std::string& text) {
  // The search resumes after the inserted text, so that text is not scanned again and the loop
  // ends even if it contains the mark.
  for (std::size_t at = page.find(mark); at != std::string::npos;
       at = page.find(mark, at + text.size()))
    page.replace(at, mark.size(), text);
}

}  // namespace

// Asks the same source TourPage reads; a null or empty template means no page.
bool HasTourPage() {
  std::size_t size = 0;
  return PlayerPageData(&size) != nullptr && size > 0;
}

std::string TourPage(const std::vector<std::uint8_t>& glb, const std::string& title) {
  std::size_t size = 0;
  const char* data = PlayerPageData(&size);
  // Built from pointer and length, so no terminator is relied on. Without a template the result is
  // an empty string, which is why HasTourPage should be asked first.
  std::string page(data != nullptr ? data : "", size);
  // The title first: the data, base64, holds no mark.
  Replace(page, kTitleMark, Escaped(title));
  Replace(page, kDataMark, gltf::Base64(glb.data(), glb.size()));
  return page;
}

}  // namespace ryxtour

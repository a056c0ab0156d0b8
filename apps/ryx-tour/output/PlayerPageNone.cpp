// A build without Node.js has no web player to embed.
#include "output/PlayerPageData.h"

namespace ryxtour {

const char* PlayerPageData(std::size_t* size) {
  *size = 0;
  return nullptr;
}

}  // namespace ryxtour

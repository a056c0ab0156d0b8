// The bundled page, taken into the program as it is (the assembler's .incbin): the
// file is RYX_PLAYER_PAGE, an absolute path the build gives.
#include "output/PlayerPageData.h"

#ifndef RYX_PLAYER_PAGE
#error "RYX_PLAYER_PAGE names the bundled page"
#endif

asm(".section .rodata\n"
    ".balign 16\n"
    "ryx_player_page_begin:\n"
    ".incbin \"" RYX_PLAYER_PAGE
    "\"\n"
    "ryx_player_page_end:\n"
    ".byte 0\n"
    ".previous\n");

extern "C" const char ryx_player_page_begin[];
extern "C" const char ryx_player_page_end[];

namespace ryxtour {

const char* PlayerPageData(std::size_t* size) {
  *size = static_cast<std::size_t>(ryx_player_page_end - ryx_player_page_begin);
  return ryx_player_page_begin;
}

}  // namespace ryxtour

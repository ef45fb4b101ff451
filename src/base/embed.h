#pragma once

#include <cstdint>

// Embeds the file at `path`, a string literal, as the bytes from `name`_begin up to `name`_end. The build names the
// file with qeb_embed_file (cmake/Embed.cmake).
#define QEB_EMBED(name, path)                                                                       \
  asm(".pushsection .rodata\n" #name "_begin:\n.incbin \"" path "\"\n" #name "_end:\n.popsection"); \
  extern "C" const uint8_t name##_begin[], name##_end[]

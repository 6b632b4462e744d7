// The program's icons (icons/*.png) pulled into read-only data, so the window icon does not depend
// on where the executable is installed. ZELVRA_ICONS_DIR is set by the build.
#include <span>

#define ZELVRA_EMBED(symbol, file)                                 \
  __asm__(".section .rodata.zelvra_icons,\"a\",@progbits\n"        \
          ".globl " #symbol "\n"                                   \
          ".hidden " #symbol "\n"                                  \
          ".globl " #symbol "_end\n"                               \
          ".hidden " #symbol "_end\n" #symbol ":\n"                \
          ".incbin \"" ZELVRA_ICONS_DIR "/" file "\"\n" #symbol "_end:\n" \
          ".previous\n")

ZELVRA_EMBED(zelvra_icon_32, "32x32.png");
ZELVRA_EMBED(zelvra_icon_128, "128x128.png");
ZELVRA_EMBED(zelvra_icon_256, "128x128@2x.png");

extern "C" {
__attribute__((visibility("hidden"))) extern const unsigned char zelvra_icon_32[], zelvra_icon_32_end[];
__attribute__((visibility("hidden"))) extern const unsigned char zelvra_icon_128[], zelvra_icon_128_end[];
__attribute__((visibility("hidden"))) extern const unsigned char zelvra_icon_256[], zelvra_icon_256_end[];
}

namespace zelvra {

// 0: 32x32, 1: 128x128, 2: 256x256.
std::span<const unsigned char> embedded_icon_png(int index) {
  switch (index) {
    case 0: return {zelvra_icon_32, zelvra_icon_32_end};
    case 1: return {zelvra_icon_128, zelvra_icon_128_end};
    default: return {zelvra_icon_256, zelvra_icon_256_end};
  }
}

}  // namespace zelvra

// The fixed description of the program that the shell needs before it opens a window: identity,
// the main window, icons, which shell module operations the pages may call, and the link opener's
// address check. All of it is settled at build time; nothing is read at run time.
#pragma once

#include <span>
#include <string_view>

namespace zelvra {

struct WindowConfig {
  std::string_view label;  // "main"
  std::string_view page;   // the page the window opens, relative to the app origin
  std::string_view title;
  int width;
  int height;
  int min_width;
  int min_height;
};

// One permission: the window label it applies to and the "module:operation" name it allows.
struct Grant {
  std::string_view window;
  std::string_view operation;
};

struct AppConfig {
  std::string_view product_name;         // "Zelvra"
  std::string_view version;              // from the build, "1.2.0"
  std::string_view identifier;           // "com.zelvra.noticias"; also names the data folder
  std::string_view package_name;
  std::string_view package_description;
  WindowConfig main_window;
  std::span<const std::string_view> icons;  // PNG files under icons/ of the source tree, by size
  std::span<const Grant> grants;
};

// The configuration, built once on first use.
const AppConfig& app_context();

// Whether `window` may call the shell module operation `operation` ("opener:open"). Only names
// with a module prefix go through this check; the program's own commands never do.
bool is_granted(std::string_view window, std::string_view operation);

// The link opener's address check: a mail link, a telephone link, or an http(s) address whose first
// character after the scheme is a letter, digit or underscore, followed by at least one more
// character. Anything else (file:, javascript:, "tel:+56...") is refused.
bool opener_accepts(std::string_view url);

// The program's icon as PNG bytes, embedded at build time: the closest size not smaller than
// `size` among 32, 128 and 256 (the largest when `size` is bigger).
std::span<const unsigned char> icon_png(int size);

}  // namespace zelvra

// The per-run key that a page must present with every command: 16 bytes from the system's random
// generator, written as 32 lower-case hexadecimal digits. Only the script that the shell itself
// injects into the main window's app pages knows it.
#pragma once

#include <string>

namespace zelvra {

// Throws std::runtime_error when the system generator cannot be read.
std::string make_bridge_key();

}  // namespace zelvra

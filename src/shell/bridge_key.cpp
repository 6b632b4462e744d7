/*
 * Fills 16 bytes with getrandom, looping because a call may return fewer bytes than asked or be
 * interrupted. It then writes each byte as two hex digits, high half first: byte 0xa3 gives "a3".
 */
#include "shell/bridge_key.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zelvra {

std::string make_bridge_key() {
  std::array<unsigned char, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      // An interrupted call is retried; any other error ends the run of this function with an
      // exception.
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("no se pudo generar la clave del puente: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  key.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 0x0f]);
  }
  return key;
}

}  // namespace zelvra

// Protection of a short secret (the AI key) at rest, readable only by the same user.
//
// The secret is encrypted with AES-256-GCM under a per-user master key of 32 random bytes kept in
// `master.key` in the configuration folder (file mode 0600, folder 0700; a folder that is a link of
// ours to a folder of ours is followed, see ensure_private_dir). The stored form is the
// Base64 text of a versioned header, the 12-byte nonce, the ciphertext and the 16-byte tag; the
// header is authenticated too. Without the master key file (another user or computer) nothing can
// be decrypted. A key file of ours that lost its private mode is made 0600 again and used; a link,
// another user's file or anything but a regular file is refused. Secrets never appear in error
// texts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/folders.h"

namespace zelvra {

class KeyProtector {
 public:
  // Master key file in `config_dir` (created with its folder on the first protect()).
  explicit KeyProtector(std::filesystem::path config_dir);
  // The current user's protector, in the config folder of `env`.
  static Result<KeyProtector> for_user(const EnvLookup& env);

  // The stored form of `secret`. Creates the master key when there is none yet; two processes doing
  // so at once end up with the same key. A key file that is refused, or cannot be read, made private
  // or written, is an error naming it, with the system's reason where there is one.
  Result<std::string> protect(std::string_view secret) const;

  // The secret of a stored form, or nothing when `stored` is not one or does not decrypt with this
  // user's master key (a key stored in clear by an earlier version, for example) or the key file is
  // refused. Never creates a master key.
  std::optional<std::string> unprotect(std::string_view stored) const;

  std::filesystem::path master_key_file() const { return dir_ / "master.key"; }

 private:
  std::filesystem::path dir_;
};

}  // namespace zelvra

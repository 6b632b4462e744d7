#include "platform/key_protection.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/unique_fd.h"
#include "text/base64.h"
#include "text/utf8.h"

namespace zelvra {

namespace {

constexpr std::string_view kHeader = "ZVK1";  // format version 1
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

// Key bytes wiped from memory when they go out of scope.
struct MasterKey {
  std::array<unsigned char, kKeySize> bytes{};
  MasterKey() = default;
  MasterKey(const MasterKey&) = delete;
  MasterKey& operator=(const MasterKey&) = delete;
  ~MasterKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// "<file>: <system reason>", the tail of a key file message that has a reason from the system.
std::string with_reason(const std::filesystem::path& file, int err) { return file.string() + ": " + std::strerror(err); }

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

enum class KeyFile { Loaded, Missing };

// Reads the master key: a regular file of exactly 32 bytes owned by us. One that lost its private
// mode (restored from a backup, copied from another computer) is made private again through the
// opened descriptor and used. A link, another user's file or anything but a regular file is refused,
// never followed or changed. Missing only when there is no file of that name at all.
Result<KeyFile> load_master_key(const std::filesystem::path& file, MasterKey& key) {
  // O_NONBLOCK: a fifo in its place must not hang the opening; it is refused below.
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    const int err = errno;
    if (err == ENOENT) return KeyFile::Missing;
    if (err == ELOOP) return Error{"La clave maestra es un enlace y no se usa: " + file.string()};
    return Error{"No se pudo leer la clave maestra: " + with_reason(file, err)};
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    return Error{"No se pudo leer la clave maestra: " + with_reason(file, errno)};
  }
  if (!S_ISREG(st.st_mode)) return Error{"La clave maestra no es un archivo normal: " + file.string()};
  if (st.st_uid != ::geteuid()) return Error{"La clave maestra pertenece a otro usuario: " + file.string()};
  if (st.st_size != static_cast<off_t>(kKeySize)) return Error{"La clave maestra está dañada: " + file.string()};
  if ((st.st_mode & 07777 & ~0600) != 0 && ::fchmod(fd.get(), 0600) != 0) {
    return Error{"No se pudo proteger la clave maestra: " + with_reason(file, errno)};
  }
  if (!read_all(fd.get(), key.bytes.data(), key.bytes.size())) {
    return Error{"No se pudo leer la clave maestra: " + file.string()};
  }
  return KeyFile::Loaded;
}

// Writes a new key into a private temporary file and links it into place, so the key file never
// exists half-written. When another process linked its key first, that key is read instead.
Status create_master_key(const std::filesystem::path& dir, const std::filesystem::path& file, MasterKey& key) {
  std::error_code ec;
  std::filesystem::create_directories(dir.parent_path(), ec);
  if (Status s = ensure_private_dir(dir, Links::FollowOurs); !s) return s;

  if (RAND_bytes(key.bytes.data(), static_cast<int>(key.bytes.size())) != 1) {
    return Error{"No se pudo generar la clave maestra"};
  }
  std::string tmpl = (dir / "master.key.XXXXXX").string();
  UniqueFd fd(::mkostemp(tmpl.data(), O_CLOEXEC));  // O_EXCL, mode 0600
  if (!fd) return Error{"No se pudo crear la clave maestra: " + with_reason(file, errno)};
  const std::filesystem::path tmp(tmpl);
  const bool written = ::fchmod(fd.get(), 0600) == 0 && write_all(fd.get(), key.bytes.data(), key.bytes.size()) &&
                       ::fsync(fd.get()) == 0 && fd.close() == 0;
  if (!written) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return Error{"No se pudo escribir la clave maestra: " + with_reason(file, err)};
  }
  const int linked = ::link(tmp.c_str(), file.c_str());
  const int err = errno;
  ::unlink(tmp.c_str());
  if (linked == 0) return {};
  if (err == EEXIST) {  // another process linked its key first
    auto theirs = load_master_key(file, key);
    if (!theirs) return Error{theirs.error()};
    if (*theirs == KeyFile::Loaded) return {};
  }
  return Error{"No se pudo guardar la clave maestra: " + with_reason(file, err)};
}

}  // namespace

KeyProtector::KeyProtector(std::filesystem::path config_dir) : dir_(std::move(config_dir)) {}

Result<KeyProtector> KeyProtector::for_user(const EnvLookup& env) {
  auto dir = resolve_config_dir(env);
  if (!dir) return Error{dir.error()};
  return KeyProtector(std::move(*dir));
}

Result<std::string> KeyProtector::protect(std::string_view secret) const {
  if (secret.size() > (1u << 20)) return Error{"No se pudo cifrar la clave"};
  MasterKey key;
  const auto file = master_key_file();
  auto found = load_master_key(file, key);
  if (!found) return Error{found.error()};
  if (*found == KeyFile::Missing) {
    if (Status s = create_master_key(dir_, file, key); !s) return Error{s.error()};
  }
  std::string out(kHeader);
  out.resize(kHeader.size() + kNonceSize + secret.size() + kTagSize);
  auto* nonce = reinterpret_cast<unsigned char*>(out.data() + kHeader.size());
  auto* cipher = nonce + kNonceSize;
  auto* tag = cipher + secret.size();
  if (RAND_bytes(nonce, kNonceSize) != 1) return Error{"No se pudo cifrar la clave"};

  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes_of(kHeader), static_cast<int>(kHeader.size())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), cipher, &len, bytes_of(secret), static_cast<int>(secret.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), cipher + len, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
  if (!ok) return Error{"No se pudo cifrar la clave"};
  return base64_encode(out);
}

std::optional<std::string> KeyProtector::unprotect(std::string_view stored) const {
  auto raw = base64_decode(stored);
  if (!raw || raw->size() < kHeader.size() + kNonceSize + kTagSize ||
      std::string_view(*raw).substr(0, kHeader.size()) != kHeader) {
    return std::nullopt;
  }
  MasterKey key;
  if (auto found = load_master_key(master_key_file(), key); !found || *found != KeyFile::Loaded) return std::nullopt;

  const auto* nonce = bytes_of(*raw) + kHeader.size();
  const auto* cipher = nonce + kNonceSize;
  const size_t cipher_size = raw->size() - kHeader.size() - kNonceSize - kTagSize;
  std::array<unsigned char, kTagSize> tag{};
  std::memcpy(tag.data(), cipher + cipher_size, kTagSize);

  std::string plain(cipher_size, '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes_of(kHeader), static_cast<int>(kHeader.size())) == 1 &&
            EVP_DecryptUpdate(ctx.get(), out, &len, cipher, static_cast<int>(cipher_size)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), out + len, &len) == 1;
  if (!ok || !is_valid_utf8(plain)) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}

}  // namespace zelvra

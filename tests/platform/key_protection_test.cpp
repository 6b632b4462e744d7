#include "platform/key_protection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/unique_fd.h"
#include "support/temp_dir.h"
#include "text/base64.h"

namespace zelvra {
namespace {

std::string file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(KeyProtection, RoundTripsWithoutStoringTheKeyInClear) {
  testing::TempDir dir;
  KeyProtector keys(dir / "xdg" / "com.zelvra.noticias");
  const std::string secret = "sk-test-ñ-0123456789abcdef";
  auto stored = keys.protect(secret);
  ASSERT_TRUE(stored.ok()) << stored.error();
  EXPECT_EQ(stored->find("sk-test"), std::string::npos);
  auto raw = base64_decode(*stored);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->find(secret), std::string::npos);
  EXPECT_EQ(keys.unprotect(*stored), secret);

  // Fresh nonce every time, same secret back.
  auto again = keys.protect(secret);
  ASSERT_TRUE(again.ok());
  EXPECT_NE(*again, *stored);
  EXPECT_EQ(keys.unprotect(*again), secret);
  EXPECT_EQ(keys.unprotect(*keys.protect("")), "");

  EXPECT_EQ(testing::file_mode(keys.master_key_file()), 0600u);
  EXPECT_EQ(testing::file_mode(dir / "xdg" / "com.zelvra.noticias"), 0700u);
  EXPECT_EQ(file_bytes(keys.master_key_file()).size(), 32u);
}

TEST(KeyProtection, WhatDoesNotDecryptIsNotASecret) {
  testing::TempDir dir;
  KeyProtector keys(dir / "cfg");
  // Nothing decrypts before a master key exists, and reading never creates one.
  EXPECT_EQ(keys.unprotect("Zm9vYmFy"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(keys.master_key_file()));

  auto stored = keys.protect("sk-secret");
  ASSERT_TRUE(stored.ok());
  std::string tampered = *base64_decode(*stored);
  tampered.back() ^= 1;
  std::string wrong_version = *base64_decode(*stored);
  wrong_version[3] = '2';
  const std::string cases[] = {
      "sk-legacy-clear-key",  // a key stored in clear by an earlier version
      "abcd",                 // valid Base64, too short
      "",
      base64_encode(tampered),
      base64_encode(wrong_version),
  };
  for (const auto& c : cases) EXPECT_EQ(keys.unprotect(c), std::nullopt) << c;

  // Another user's (or computer's) master key cannot read it.
  KeyProtector other(dir / "other");
  ASSERT_TRUE(other.protect("x").ok());
  EXPECT_EQ(other.unprotect(*stored), std::nullopt);
}

// A key file of ours that others could read (restored from a backup, copied from another computer)
// is made private again and keeps serving: the same key, older stored forms still decrypt.
TEST(KeyProtection, AKeyFileThatLostItsPrivateModeIsMadePrivateAgain) {
  testing::TempDir dir;
  KeyProtector keys(dir / "cfg");
  auto older = keys.protect("sk-anterior");
  ASSERT_TRUE(older.ok()) << older.error();
  const std::string master = file_bytes(keys.master_key_file());

  for (unsigned mode : {0644u, 0666u, 0640u, 0604u, 0700u, 02600u}) {
    ASSERT_EQ(::chmod(keys.master_key_file().c_str(), mode), 0);
    EXPECT_EQ(keys.unprotect(*older), "sk-anterior") << std::oct << mode;
    EXPECT_EQ(testing::file_mode(keys.master_key_file()), 0600u) << std::oct << mode;

    ASSERT_EQ(::chmod(keys.master_key_file().c_str(), mode), 0);
    auto newer = keys.protect("sk-nueva");
    ASSERT_TRUE(newer.ok()) << std::oct << mode << ": " << newer.error();
    EXPECT_EQ(testing::file_mode(keys.master_key_file()), 0600u) << std::oct << mode;
    EXPECT_EQ(keys.unprotect(*newer), "sk-nueva");
    EXPECT_EQ(keys.unprotect(*older), "sk-anterior");
  }
  EXPECT_EQ(file_bytes(keys.master_key_file()), master);  // never replaced

  // Owner-only read is private already and left as it is.
  ASSERT_EQ(::chmod(keys.master_key_file().c_str(), 0400), 0);
  EXPECT_EQ(keys.unprotect(*older), "sk-anterior");
  EXPECT_EQ(testing::file_mode(keys.master_key_file()), 0400u);
}

// What stands in the key file's place and is not a key file of ours is refused with an error that
// says why; it is neither followed, nor made private, nor replaced.
TEST(KeyProtection, RefusesWhatIsNotAKeyFileOfOurOwn) {
  testing::TempDir dir;
  KeyProtector source(dir / "source");
  auto stored = source.protect("sk-secreto");
  ASSERT_TRUE(stored.ok());
  const auto real_key = source.master_key_file();
  ASSERT_EQ(::chmod(real_key.c_str(), 0644), 0);

  const struct {
    const char* label;
    std::function<void(const std::filesystem::path&)> make;
    std::string reason;
    std::string system_reason = {};  // after the file's name, when the system gave one
  } cases[] = {
      {"enlace a una clave válida", [&](const auto& f) { std::filesystem::create_symlink(real_key, f); },
       "La clave maestra es un enlace y no se usa: "},
      {"enlace roto", [&](const auto& f) { std::filesystem::create_symlink(dir / "nada", f); },
       "La clave maestra es un enlace y no se usa: "},
      {"carpeta", [](const auto& f) { std::filesystem::create_directory(f); },
       "La clave maestra no es un archivo normal: "},
      {"fifo", [](const auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       "La clave maestra no es un archivo normal: "},
      {"tamaño equivocado", [](const auto& f) { std::ofstream(f) << "corta"; }, "La clave maestra está dañada: "},
      {"socket",
       [](const auto& f) {
         UniqueFd sock(::socket(AF_UNIX, SOCK_STREAM, 0));
         ASSERT_TRUE(sock);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         ASSERT_LT(f.native().size(), sizeof(addr.sun_path));
         std::strcpy(addr.sun_path, f.c_str());
         ASSERT_EQ(::bind(sock.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)), 0);
       },
       "No se pudo leer la clave maestra: ", std::string(": ") + std::strerror(ENXIO)},
  };
  for (const auto& c : cases) {
    testing::TempDir cfg;
    KeyProtector keys(cfg.path());
    c.make(keys.master_key_file());
    const unsigned mode_before = testing::file_mode(keys.master_key_file());

    auto refused = keys.protect("sk-secreto");
    ASSERT_FALSE(refused.ok()) << c.label;
    EXPECT_EQ(refused.error(), c.reason + keys.master_key_file().string() + c.system_reason) << c.label;
    EXPECT_EQ(keys.unprotect(*stored), std::nullopt) << c.label;
    EXPECT_EQ(testing::file_mode(keys.master_key_file()), mode_before) << c.label;
  }
  EXPECT_EQ(testing::file_mode(real_key), 0644u);  // not made private through the link
  EXPECT_FALSE(std::filesystem::exists(dir / "nada"));  // nor created through one
}

// Someone else's file can only be made by root; as an ordinary user this case cannot be set up.
TEST(KeyProtection, RefusesAKeyFileOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a file owned by another user needs root";
  testing::TempDir dir;
  KeyProtector keys(dir / "cfg");
  auto stored = keys.protect("sk-secreto");
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(::chown(keys.master_key_file().c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(keys.master_key_file().c_str(), 0644), 0);

  auto refused = keys.protect("sk-otro");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "La clave maestra pertenece a otro usuario: " + keys.master_key_file().string());
  EXPECT_EQ(keys.unprotect(*stored), std::nullopt);
  EXPECT_EQ(testing::file_mode(keys.master_key_file()), 0644u);
}

// A configuration folder moved elsewhere and linked back is used; the folder it leads to is made
// private. A link that leads nowhere creates nothing.
TEST(KeyProtection, AConfigurationFolderLinkedToOneOfOursIsUsed) {
  testing::TempDir dir;
  const auto moved = dir / "moved";
  ASSERT_EQ(::mkdir(moved.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(moved.c_str(), 0755), 0);
  std::filesystem::create_directory_symlink(moved, dir / "cfg");
  KeyProtector keys(dir / "cfg");
  auto stored = keys.protect("sk-secreto");
  ASSERT_TRUE(stored.ok()) << stored.error();
  EXPECT_EQ(keys.unprotect(*stored), "sk-secreto");
  EXPECT_EQ(testing::file_mode(moved), 0700u);
  EXPECT_EQ(testing::file_mode(moved / "master.key"), 0600u);

  std::filesystem::create_directory_symlink(dir / "nada", dir / "roto");
  auto refused = KeyProtector(dir / "roto").protect("sk-secreto");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "El enlace apunta a algo que no existe: " + (dir / "roto").string() + " -> " +
                                 (dir / "nada").string());
  EXPECT_FALSE(std::filesystem::exists(dir / "nada"));
}

TEST(KeyProtection, ConcurrentFirstUseAgreesOnOneMasterKey) {
  testing::TempDir dir;
  const auto cfg = dir / "cfg";
  std::vector<std::future<Result<std::string>>> runs;
  for (int i = 0; i < 8; ++i) {
    runs.push_back(std::async(std::launch::async, [cfg, i] { return KeyProtector(cfg).protect("k" + std::to_string(i)); }));
  }
  KeyProtector keys(cfg);
  for (int i = 0; i < 8; ++i) {
    auto r = runs[i].get();
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(keys.unprotect(*r), "k" + std::to_string(i));
  }
  // Only the key file is left behind, no temporary files.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(cfg)) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(KeyProtection, ForUserUsesTheConfigFolder) {
  auto keys = KeyProtector::for_user([](std::string_view name) -> std::optional<std::string> {
    if (name == "XDG_CONFIG_HOME") return "/cfg";
    return std::nullopt;
  });
  ASSERT_TRUE(keys.ok());
  EXPECT_EQ(keys->master_key_file(), "/cfg/com.zelvra.noticias/master.key");
  auto none = KeyProtector::for_user([](std::string_view) { return std::optional<std::string>(); });
  EXPECT_FALSE(none.ok());
}

}  // namespace
}  // namespace zelvra

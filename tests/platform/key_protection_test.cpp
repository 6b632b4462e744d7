#include "platform/key_protection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include <sys/stat.h>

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

TEST(KeyProtection, RefusesAMasterKeyOthersCanRead) {
  testing::TempDir dir;
  KeyProtector keys(dir / "cfg");
  auto stored = keys.protect("sk-secret");
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(::chmod(keys.master_key_file().c_str(), 0644), 0);
  EXPECT_EQ(keys.unprotect(*stored), std::nullopt);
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

/*
 * Checks the fixed application configuration that app_context returns and the checks built on it.
 * The permission and address tables pin down exact matching: only the window labelled 'main' may
 * use exactly 'opener:open', and the opener accepts lowercase http and https addresses with a
 * host, mailto and digit-only tel addresses. The icon test asks icon_png for several sizes and
 * compares each result byte for byte with the PNG in the source tree, found two directories above
 * ZELVRA_TEST_DATA.
 */
#include "shell/app_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zelvra {
namespace {

TEST(AppConfig, IdentityAndMainWindow) {
  const AppConfig& c = app_context();
  EXPECT_EQ(c.product_name, "Zelvra");
  EXPECT_EQ(c.version, "1.2.0");
  EXPECT_EQ(c.identifier, "com.zelvra.noticias");
  EXPECT_EQ(c.main_window.label, "main");
  EXPECT_EQ(c.main_window.page, "index.html");
  EXPECT_EQ(c.main_window.title, "Zelvra — Cobertura, Sesgo y Factualidad");
  EXPECT_EQ(c.main_window.width, 1280);
  EXPECT_EQ(c.main_window.height, 860);
  EXPECT_EQ(c.main_window.min_width, 900);
  EXPECT_EQ(c.main_window.min_height, 640);
}

// Labels and operations match whole and case-sensitively: 'Main', the bare 'opener' and
// 'opener:open_path' are all refused.
TEST(AppConfig, OnlyTheMainWindowMayOpenLinks) {
  struct Case {
    const char* window;
    const char* operation;
    bool granted;
  };
  const Case cases[] = {
      {"main", "opener:open", true},
      {"lector-mirvale", "opener:open", false},
      {"", "opener:open", false},
      {"main", "window:set_size", false},
      {"main", "opener:open_path", false},
      {"main", "opener", false},
      {"Main", "opener:open", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_granted(c.window, c.operation), c.granted) << c.window << " " << c.operation;
}

TEST(AppConfig, OpenerAddressCheck) {
  struct Case {
    const char* url;
    bool accepted;
  };
  // Refused cases include an uppercase scheme, a leading space, a host starting with '-', an empty
  // host and a '+' after tel:.
  const Case cases[] = {
      {"https://www.biobiochile.cl/noticias/2024/01/01/x.shtml", true},
      {"http://example.cl", true},
      {"https://ñuñoa.cl/", true},
      {"mailto:contacto@diario.cl", true},
      {"tel:56912345678", true},
      {"https://_x", true},
      {"tel:+56912345678", false},
      {"tel:5", false},   // the check wants something after the first word character
      {"https://", false},
      {"https:///etc/passwd", false},
      {"https://-x.cl", false},
      {"HTTPS://diario.cl", false},
      {"ftp://diario.cl", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {" https://diario.cl", false},
      {"zelvra://localhost/", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(opener_accepts(c.url), c.accepted) << c.url;
}

// Returns the whole file as bytes; a missing file yields an empty string, so the comparison fails
// instead of throwing.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AppConfig, IconsAreEmbeddedPngsOfTheirSize) {
  struct Case {
    int asked;
    std::uint32_t side;
    const char* file;
  };
  // The table expects the smallest icon at least as large as the request, and the largest past
  // that: 48 gives 128, 1024 gives 256.
  const Case cases[] = {{16, 32, "icons/32x32.png"},
                        {32, 32, "icons/32x32.png"},
                        {48, 128, "icons/128x128.png"},
                        {256, 256, "icons/128x128@2x.png"},
                        {1024, 256, "icons/128x128@2x.png"}};
  const std::filesystem::path source = std::filesystem::path(ZELVRA_TEST_DATA).parent_path().parent_path();
  for (const auto& c : cases) {
    const auto png = icon_png(c.asked);
    // More than 24 bytes, so the signature and the IHDR width and height at offsets 16 to 23 can
    // be read.
    ASSERT_GT(png.size(), 24u) << c.asked;
    const std::string bytes(png.begin(), png.end());
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n") << c.asked;
    // Reads four bytes as a big-endian integer, the byte order PNG uses.
    const auto be32 = [&](std::size_t at) {
      return std::uint32_t(png[at]) << 24 | std::uint32_t(png[at + 1]) << 16 | std::uint32_t(png[at + 2]) << 8 |
             std::uint32_t(png[at + 3]);
    };
    EXPECT_EQ(be32(16), c.side) << c.asked;  // IHDR width
    EXPECT_EQ(be32(20), c.side) << c.asked;  // IHDR height
    EXPECT_EQ(bytes, read_file(source / c.file)) << c.asked;
  }
  // Each icon path listed in the configuration must exist in the source tree.
  for (const auto& icon : app_context().icons) EXPECT_TRUE(std::filesystem::exists(source / icon)) << icon;
}

}  // namespace
}  // namespace zelvra

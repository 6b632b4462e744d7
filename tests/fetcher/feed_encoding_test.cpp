/*
 * Checks feed_bytes_to_utf8, which turns raw feed bytes into UTF-8 text. The cases show the order
 * of decision. A byte order mark wins and is removed. Next comes a UTF-16 pattern of NUL bytes,
 * then the encoding label in the XML declaration. Without a label, valid UTF-8 passes through
 * unchanged.
 */
#include "fetcher/feed_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvra {
namespace {

std::string decl(const std::string& label) { return "<?xml version=\"1.0\" encoding=\"" + label + "\"?>"; }

TEST(FeedEncoding, ChoosesTheEncodingFromMarkDeclarationAndBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  // Latin-1 and US-ASCII labels are read as windows-1252, other known labels go through ICU, and
  // an unknown label falls back to UTF-8. A UTF-16 label over single-byte text is ignored. Under a
  // UTF-8 label, bytes that are never valid UTF-8 are read as single-byte text, but in a mix of
  // valid and invalid sequences only the bad ones become U+FFFD.
  const Case cases[] = {
      {"utf-8 mark removed", "\xEF\xBB\xBF<a>\xC3\xB1</a>", "<a>\xC3\xB1</a>"},
      {"utf-16le mark", std::string("\xFF\xFE<\0a\0>\0\xF1\0", 10), "<a>\xC3\xB1"},
      {"utf-16be mark", std::string("\xFE\xFF\0<\0a\0>\0\xF1", 10), "<a>\xC3\xB1"},
      {"utf-16le without mark", std::string("<\0?\0x\0", 6), "<?x"},
      {"no declaration, valid utf-8", "<a>\xC3\xB1</a>", "<a>\xC3\xB1</a>"},
      {"latin-1 label read as windows-1252", decl("ISO-8859-1") + "\xF1\x93\x80", decl("ISO-8859-1") + "ñ“€"},
      {"us-ascii label with a high byte", decl("us-ascii") + "caf\xE9", decl("us-ascii") + "café"},
      {"single-quoted label", "<?xml version='1.0' encoding='latin1'?>\xE9", "<?xml version='1.0' encoding='latin1'?>é"},
      {"charset through ICU", decl("ISO-8859-15") + "\xA4", decl("ISO-8859-15") + "€"},
      {"unknown label read as utf-8", decl("x-no-such-charset") + "\xC3\xB1", decl("x-no-such-charset") + "ñ"},
      {"utf-16 label over ascii bytes", decl("UTF-16") + "\xC3\xB1", decl("UTF-16") + "ñ"},
      {"utf-8 label, only latin-1 bytes", decl("UTF-8") + "Ca\xF1" "ete m\xFAsica", decl("UTF-8") + "Cañete música"},
      {"utf-8 label, mixed bytes repaired", decl("UTF-8") + "\xC3\xB1 y \xF1", decl("UTF-8") + "ñ y \uFFFD"},
  };
  for (const auto& c : cases) {
    // A fresh buffer for each case, for the conversion to write into.
    std::string storage;
    EXPECT_EQ(feed_bytes_to_utf8(c.bytes, storage), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zelvra

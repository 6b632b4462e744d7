/*
 * Tests the static page look-up: request paths resolved against tables of brotli streams, path
 * normalisation, refusal of damaged streams, content types by extension, and the compiled-in table
 * checked against the export on disk. Fixture builds small tables whose decompressed content
 * equals each entry's path, so one comparison shows which entry answered. The EmbeddedPages tests
 * read the folder named by ZELVRA_PAGES_DIR and skip when it is absent.
 */
#include "shell/page_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace zelvra {
namespace {

namespace fs = std::filesystem;

// Compresses at quality 5 into a buffer sized to the encoder's worst case, then trims it to the
// length the encoder reports. A failed compression is a non-fatal expectation failure, not an
// exception.
std::string brotli(const std::string& in) {
  std::string out(BrotliEncoderMaxCompressedSize(in.size()), '\0');
  // In-out argument: the buffer capacity going in, the compressed length coming out.
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                                    reinterpret_cast<const std::uint8_t*>(in.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// A small export: each file's content is its own path, so the answer shows which entry served.
class Fixture {
 public:
  explicit Fixture(std::initializer_list<std::string> paths) {
    for (const auto& p : paths) add(p, p);
  }
  void add(const std::string& path, const std::string& content) { add_stream(path, brotli(content)); }
  // Names and streams live in deques because emplace_back on a deque never moves existing
  // elements, so the path and byte pointers held by earlier entries stay valid as more files are
  // added.
  void add_stream(const std::string& path, std::string stream) {
    const auto& name = names_.emplace_back(path);
    const auto& data = streams_.emplace_back(std::move(stream));
    entries_.push_back({name, reinterpret_cast<const unsigned char*>(data.data()), data.size()});
  }
  // The span views entries_ directly; take it after the last add, since a later push_back may
  // reallocate the vector and leave an older span dangling.
  std::span<const PageEntry> table() const { return entries_; }

 private:
  std::deque<std::string> names_;
  std::deque<std::string> streams_;
  std::vector<PageEntry> entries_;
};

std::string read_file(const fs::path& p) {
  // Binary mode keeps the bytes exact, so they compare equal to decompressed streams.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PageLookup, ResolvesRequestPathsInOrder) {
  const Fixture pages{"/index.html",        "/index.txt",         "/guia/index.html",
                      "/guia/index.txt",    "/fuente/index.html", "/404.html",
                      "/404/index.html",    "/acerca.html",       "/acerca/index.html",
                      "/guía/index.html",   "/a b/index.html",    "/_next/static/chunks/app-1a2b.js"};
  struct Case {
    const char* request;
    const char* served;
  };
  // Requests without a matching entry fall back to "/index.html". A query is cut at the first "?"
  // before anything else, so "/fuente?slug=biobio&x=/y" becomes "/fuente", and since there is no
  // "/fuente.html" it is served by "/fuente/index.html".
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/?x=1", "/index.html"},
      {"/guia", "/guia/index.html"},
      {"/guia/", "/guia/index.html"},
      {"/guia/index.txt?_rsc=3kd8", "/guia/index.txt"},
      {"/index.txt?_rsc=abc", "/index.txt"},
      {"/fuente/?slug=biobio", "/fuente/index.html"},
      {"/fuente?slug=biobio&x=/y", "/fuente/index.html"},
      {"/no/existe", "/index.html"},
      {"/historia/?id=42", "/index.html"},
      {"/404.html", "/404.html"},
      {"/404/index.html", "/404/index.html"},
      {"/acerca", "/acerca.html"},           // p.html comes before p/index.html
      {"/acerca/", "/acerca.html"},
      {"/gu%C3%ADa/", "/guía/index.html"},   // percent-decoded before the look-up
      {"/a%20b", "/a b/index.html"},
      {"/guia%2F", "/index.html"},           // decoded only after the trailing "/" was removed
      {"/guia%", "/index.html"},             // a stray "%" is kept as it is
      {"/%2e%2e/etc/passwd", "/index.html"},
      {"//", "/index.html"},
      {"/_next/static/chunks/app-1a2b.js?v=2", "/_next/static/chunks/app-1a2b.js"},
  };
  // Checking bytes as well as path proves the content came from the same entry that was named.
  for (const auto& c : cases) {
    const auto file = find_page(pages.table(), c.request);
    ASSERT_TRUE(file) << c.request;
    EXPECT_EQ(file->path, c.served) << c.request;
    EXPECT_EQ(file->bytes, c.served) << c.request;
  }
}

TEST(PageLookup, NormalizesBeforeLooking) {
  // Leading and trailing "/" are dropped, and the root becomes "index.html". The query is removed
  // first, so the "/" inside "?slug=x/" never counts as a trailing slash. Lower-case hex escapes
  // decode too.
  EXPECT_EQ(normalize_page_path("/"), "index.html");
  EXPECT_EQ(normalize_page_path("/guia/"), "guia");
  EXPECT_EQ(normalize_page_path("/fuente/?slug=x/"), "fuente");
  EXPECT_EQ(normalize_page_path("/gu%c3%ada"), "guía");
}

// With no "/index.html" there is no fallback, so an unknown path finds nothing while an existing
// directory page still resolves; an empty table finds nothing, even for "/".
TEST(PageLookup, NothingWithoutAFrontPage) {
  const Fixture pages{"/guia/index.html"};
  EXPECT_FALSE(find_page(pages.table(), "/otra"));
  EXPECT_TRUE(find_page(pages.table(), "/guia"));
  EXPECT_FALSE(find_page(std::span<const PageEntry>{}, "/"));
}

TEST(PageLookup, DamagedStreamIsNotServed) {
  Fixture pages{};
  // Only the first 5 bytes of a valid stream are kept; find_page must then report nothing rather
  // than serve a partial page.
  pages.add_stream("/index.html", brotli("<html>hola</html>").substr(0, 5));
  EXPECT_FALSE(find_page(pages.table(), "/"));
  const std::string garbage = "not brotli at all";
  EXPECT_FALSE(brotli_decompress(reinterpret_cast<const unsigned char*>(garbage.data()), garbage.size()));
}

TEST(PageLookup, DecompressesLargeFiles) {
  std::string big;
  // About 200000 numbers of up to seven digits, each followed by a comma, which is well over a
  // megabyte. Decompression has to grow its output far past any small buffer.
  for (int i = 0; i < 200000; ++i) big += std::to_string(i * 7919 % 1000003) + ",";
  Fixture pages{};
  pages.add("/index.html", big);
  const auto file = find_page(pages.table(), "/");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->bytes, big);
}

TEST(PageContentType, ByExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  // Matching is case-insensitive (".PNG"), and only the last path component's extension counts.
  // "/v1.2/README" has a dot only in its folder name, so, like "_buildManifest", it gets the
  // octet-stream default.
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/guia/index.txt", "text/plain; charset=utf-8"},
      {"/_next/static/chunks/main-app.js", "text/javascript; charset=utf-8"},
      {"/_next/static/css/a1b2.css", "text/css; charset=utf-8"},
      {"/manifest.json", "application/json"},
      {"/icon.svg", "image/svg+xml"},
      {"/favicon.ico", "image/x-icon"},
      {"/LOGO.PNG", "image/png"},
      {"/_next/static/media/font.woff2", "font/woff2"},
      {"/_next/static/abc/_buildManifest", "application/octet-stream"},
      {"/v1.2/README", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

// The table compiled into the program against the export it was made from.
class EmbeddedPages : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips rather than fails when the export has not been built.
    if (!fs::is_directory(root_)) GTEST_SKIP() << "the pages were not built";
  }
  const fs::path root_ = ZELVRA_PAGES_DIR;
};

TEST_F(EmbeddedPages, EveryFileIsAnEntryThatDecompressesToIt) {
  std::set<std::string> on_disk;
  for (const auto& de : fs::recursive_directory_iterator(root_)) {
    // Disk paths are made relative and "/"-prefixed in generic form, the same shape as table
    // paths, so the two sets compare directly.
    if (de.is_regular_file()) on_disk.insert("/" + fs::relative(de.path(), root_).generic_string());
  }
  std::set<std::string> in_table;
  // Maps each decompressed content to the first stream pointer seen for it; any later entry with
  // equal content must reuse that pointer.
  std::map<std::string, const unsigned char*> stream_of_content;
  for (const PageEntry& e : embedded_page_table()) {
    ASSERT_EQ(e.path.front(), '/');
    EXPECT_TRUE(in_table.insert(std::string(e.path)).second) << "duplicate " << e.path;
    const auto bytes = brotli_decompress(e.data, e.size);
    ASSERT_TRUE(bytes) << e.path;
    // The leading "/" is dropped because appending an absolute path with operator/ would replace
    // root_ instead of extending it.
    EXPECT_EQ(*bytes, read_file(root_ / std::string(e.path.substr(1)))) << e.path;
    // Identical files share one stream.
    auto [it, inserted] = stream_of_content.emplace(*bytes, e.data);
    if (!inserted) {
      EXPECT_EQ(it->second, e.data) << e.path;
    }
  }
  // Equal sets mean no exported file is missing from the table and the table has no extra entry.
  EXPECT_EQ(in_table, on_disk);
}

TEST_F(EmbeddedPages, RoutesServeTheirFiles) {
  // The one-argument find_page searches the compiled-in table.
  const auto not_found = find_page("/404.html");
  const auto not_found_dir = find_page("/404/index.html");
  ASSERT_TRUE(not_found && not_found_dir);
  EXPECT_EQ(not_found->path, "/404.html");
  EXPECT_EQ(not_found_dir->path, "/404/index.html");
  EXPECT_EQ(not_found->bytes, not_found_dir->bytes);

  const auto front = find_page("/");
  ASSERT_TRUE(front);
  EXPECT_EQ(front->bytes, read_file(root_ / "index.html"));
  EXPECT_EQ(front->content_type, "text/html; charset=utf-8");
  EXPECT_EQ(find_page("/no-existe/")->bytes, front->bytes);

  // Routes absent from this export are skipped. Each present route must be served the same way
  // without a slash, with one, and with a query.
  for (const char* route : {"guia", "fuente", "historia", "ajustes"}) {
    const fs::path file = root_ / route / "index.html";
    if (!fs::exists(file)) continue;
    const std::string expected = read_file(file);
    for (const std::string& request : {"/" + std::string(route), "/" + std::string(route) + "/",
                                      "/" + std::string(route) + "/?slug=biobio&id=7"}) {
      const auto page = find_page(request);
      ASSERT_TRUE(page) << request;
      EXPECT_EQ(page->bytes, expected) << request;
    }
    const auto data = find_page("/" + std::string(route) + "/index.txt?_rsc=1");
    // Data files are optional; when one exists it must be served as plain text.
    if (data) {
      EXPECT_EQ(data->content_type, "text/plain; charset=utf-8");
    }
  }
}

}  // namespace
}  // namespace zelvra

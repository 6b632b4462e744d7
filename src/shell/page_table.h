// The page files embedded in the executable, and how a request path finds one of them.
//
// At build time every file of the page export becomes one entry: its path from the export's root,
// beginning with "/" (for example "/historia/index.html"), and its content as one Brotli stream.
// Identical files share one stream. The table is read-only and lives for the whole process.
//
// A request path is resolved in two steps:
//   1. the query string is dropped, a trailing "/" is removed, the rest is percent-decoded and the
//      leading "/" is removed; an empty path becomes "index.html";
//   2. the first entry that exists among p, p + ".html", p + "/index.html" and "index.html" wins.
// So "/guia" and "/guia/" both serve "/guia/index.html", "/fuente/?slug=x" serves
// "/fuente/index.html", and an unknown path serves the front page.
//
// Nothing here touches GTK: the shell's scheme handler calls find_page() and wraps the answer.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelvra {

// One entry of a page table. `data`/`size` is the compressed stream; entries may share it.
struct PageEntry {
  std::string_view path;  // "/index.html"
  const unsigned char* data;
  std::size_t size;
};

// A page file ready to be served.
struct PageFile {
  std::string path;          // the entry that answered, "/guia/index.html"
  std::string bytes;         // decompressed content
  std::string content_type;  // by extension, see content_type_for()
};

// The table generated from the page export at build time. Empty when the pages were not built.
std::span<const PageEntry> embedded_page_table();

// Step 1 of the look-up: the path to look for, without its leading "/" ("guia", "index.html").
std::string normalize_page_path(std::string_view request_path);

// Both steps against any set of entry paths: returns the entry path (with its leading "/") that
// answers the request, or nothing when not even "/index.html" exists.
std::optional<std::string> resolve_page_path(std::string_view request_path,
                                             const std::function<bool(std::string_view path)>& exists);

// The entry of `table` that answers the request, or nullptr.
const PageEntry* find_page_entry(std::span<const PageEntry> table, std::string_view request_path);

// Resolves and decompresses. Nothing when no entry answers or its stream does not decompress.
std::optional<PageFile> find_page(std::span<const PageEntry> table, std::string_view request_path);
// The same against the embedded table; this is what the shell serves.
std::optional<PageFile> find_page(std::string_view request_path);

// The content type for a file path, chosen by its extension (case-insensitive). Text types carry
// "; charset=utf-8" (".txt" is "text/plain; charset=utf-8"); unknown ones are
// "application/octet-stream".
std::string_view content_type_for(std::string_view path);

// Decompresses one Brotli stream; nothing when it is damaged or truncated.
std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size);

}  // namespace zelvra

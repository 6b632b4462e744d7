/*
 * Finds embedded files in a table of Brotli-compressed entries, decompresses them and labels each
 * with a content type from its extension. A request path is normalised by dropping the query and a
 * trailing slash, percent-decoding and dropping the leading slash, with "index.html" for the root.
 * Then "/x", "/x.html", "/x/index.html" and "/index.html" are tried in that order. find_page_entry
 * reuses that resolution with a lambda that remembers the entry it matched.
 */
#include "shell/page_table.h"

#include <array>
#include <memory>
#include <utility>

#include <brotli/decode.h>

#include "net/percent_encoding.h"

namespace zelvra {

namespace {

struct TypeByExtension {
  std::string_view extension;
  std::string_view type;
};

// Extensions are lower case; the match only folds the request side, so new entries must stay lower
// case.
constexpr std::array kContentTypes{
    TypeByExtension{"html", "text/html; charset=utf-8"},
    TypeByExtension{"htm", "text/html; charset=utf-8"},
    TypeByExtension{"txt", "text/plain; charset=utf-8"},
    TypeByExtension{"css", "text/css; charset=utf-8"},
    TypeByExtension{"js", "text/javascript; charset=utf-8"},
    TypeByExtension{"mjs", "text/javascript; charset=utf-8"},
    TypeByExtension{"json", "application/json"},
    TypeByExtension{"map", "application/json"},
    TypeByExtension{"webmanifest", "application/manifest+json"},
    TypeByExtension{"xml", "application/xml"},
    TypeByExtension{"svg", "image/svg+xml"},
    TypeByExtension{"png", "image/png"},
    TypeByExtension{"jpg", "image/jpeg"},
    TypeByExtension{"jpeg", "image/jpeg"},
    TypeByExtension{"gif", "image/gif"},
    TypeByExtension{"webp", "image/webp"},
    TypeByExtension{"avif", "image/avif"},
    TypeByExtension{"ico", "image/x-icon"},
    TypeByExtension{"woff", "font/woff"},
    TypeByExtension{"woff2", "font/woff2"},
    TypeByExtension{"ttf", "font/ttf"},
    TypeByExtension{"otf", "font/otf"},
    TypeByExtension{"wasm", "application/wasm"},
};

// Only `a` is folded to lower case, so `b` must already be lower case.
bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

// For example, "/docs/%20a/?x=1" loses its query to give "/docs/%20a/", then its slash to give
// "/docs/%20a", decodes to "/docs/ a" and returns "docs/ a". Since the query is cut before
// decoding, an encoded "%3F" stays in the name. Only one trailing slash is removed, and "/"
// becomes "index.html".
std::string normalize_page_path(std::string_view request_path) {
  std::string_view p = request_path;
  if (const auto q = p.find('?'); q != std::string_view::npos) p = p.substr(0, q);
  if (!p.empty() && p.back() == '/') p.remove_suffix(1);
  std::string decoded = percent_decode(p);
  if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
  if (decoded.empty()) decoded = "index.html";
  return decoded;
}

std::optional<std::string> resolve_page_path(std::string_view request_path,
                                             const std::function<bool(std::string_view path)>& exists) {
  const std::string p = "/" + normalize_page_path(request_path);
  // For "/about" the tries are "/about", "/about.html", "/about/index.html", then "/index.html".
  // The last try means any unknown path gets the index, so nothing is returned only when the index
  // is missing too.
  for (std::string candidate : {p, p + ".html", p + "/index.html", std::string("/index.html")}) {
    if (exists(candidate)) return candidate;
  }
  return std::nullopt;
}

const PageEntry* find_page_entry(std::span<const PageEntry> table, std::string_view request_path) {
  const PageEntry* found = nullptr;
  // Records the entry that matched. Resolution stops at the first true, so `found` is the entry
  // for the accepted candidate.
  const auto exists = [&](std::string_view path) {
    for (const PageEntry& e : table) {
      if (e.path == path) {
        found = &e;
        return true;
      }
    }
    return false;
  };
  // Scans the table linearly, up to four times per request.
  return resolve_page_path(request_path, exists) ? found : nullptr;
}

std::optional<PageFile> find_page(std::span<const PageEntry> table, std::string_view request_path) {
  const PageEntry* entry = find_page_entry(table, request_path);
  if (entry == nullptr) return std::nullopt;
  // Decompresses on every request; nothing is cached.
  auto bytes = brotli_decompress(entry->data, entry->size);
  if (!bytes) return std::nullopt;
  return PageFile{std::string(entry->path), std::move(*bytes), std::string(content_type_for(entry->path))};
}

std::optional<PageFile> find_page(std::string_view request_path) {
  return find_page(embedded_page_table(), request_path);
}

// Only the last path segment's extension counts: "a.b/c" has none and gets octet-stream, "X.JS"
// gets JavaScript, and "file." matches nothing.
std::string_view content_type_for(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view ext = name.substr(dot + 1);
    for (const auto& t : kContentTypes) {
      if (iequals_ascii(ext, t.extension)) return t.type;
    }
  }
  return "application/octet-stream";
}

std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size) {
  // The deleter frees the decoder state on every return.
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  std::string out;
  std::size_t avail_in = size;
  const std::uint8_t* next_in = data;
  // One 64 KiB buffer is reused, and each pass appends only the bytes it produced.
  std::array<std::uint8_t, 64 * 1024> chunk{};
  for (;;) {
    std::size_t avail_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const BrotliDecoderResult r =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - avail_out);
    // A finished stream followed by leftover input is refused.
    if (r == BROTLI_DECODER_RESULT_SUCCESS) return avail_in == 0 ? std::optional(std::move(out)) : std::nullopt;
    // The buffer filled up, so loop to drain more output into it.
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return std::nullopt;  // error, or the stream ended before its last block
  }
}

}  // namespace zelvra

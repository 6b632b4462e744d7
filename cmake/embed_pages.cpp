// Build-time generator of the embedded page table.
//
//   embed_pages PAGES_DIR OUT_BLOB OUT_SOURCE
//
// Walks PAGES_DIR (a missing folder gives an empty table), compresses every regular file as one
// Brotli stream, stores each distinct content once in OUT_BLOB, and writes OUT_SOURCE: a C++ file
// that pulls OUT_BLOB into read-only data with the assembler's .incbin and defines
// zelvra::embedded_page_table() over it, sorted by path. Outputs are rewritten only when their
// content changes, so an unchanged export does not cause a rebuild.
#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_if_changed(const fs::path& p, const std::string& content) {
  std::error_code ec;
  if (fs::exists(p, ec)) {
    if (read_file(p) == content) return;
  }
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string compress(const std::string& in) {
  std::string out(BrotliEncoderMaxCompressedSize(in.size()), '\0');
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                             reinterpret_cast<const std::uint8_t*>(in.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(out_size);
  return out;
}

// A C++ string literal; octal escapes cannot run into the next character.
std::string cpp_literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f || c == '?') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The blob's path as it appears inside the C++ string that holds the .incbin directive.
std::string asm_literal(const std::string& s) {
  if (s.find_first_of("\"\\\n") != std::string::npos) {
    throw std::runtime_error("unsupported character in build path: " + s);
  }
  return "\\\"" + s + "\\\"";
}

// Compresses every content on a few threads; Brotli at its best quality is slow but the
// export is small and this runs once per page build.
std::vector<std::string> compress_all(const std::vector<std::string>& contents) {
  std::vector<std::string> packed(contents.size());
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  const unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      for (std::size_t i; (i = next++) < contents.size();) {
        try {
          packed[i] = compress(contents[i]);
        } catch (...) {
          std::lock_guard lock(failure_lock);
          failure = std::current_exception();
        }
      }
    });
  }
  for (auto& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  return packed;
}

struct Entry {
  std::string path;
  std::size_t stream;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: embed_pages PAGES_DIR OUT_BLOB OUT_SOURCE\n";
    return 2;
  }
  try {
    const fs::path root = argv[1];
    const fs::path blob_path = fs::absolute(argv[2]);
    const fs::path source_path = argv[3];

    std::vector<Entry> entries;
    std::vector<std::string> contents;       // distinct contents, in first-seen order
    std::map<std::string, std::size_t> seen;  // content -> stream index
    std::error_code ec;
    if (fs::is_directory(root, ec)) {
      std::vector<fs::path> files;
      for (const auto& de : fs::recursive_directory_iterator(root)) {
        if (de.is_regular_file()) files.push_back(de.path());
      }
      for (const auto& f : files) {
        std::string content = read_file(f);
        auto [it, inserted] = seen.emplace(std::move(content), contents.size());
        if (inserted) contents.push_back(it->first);
        entries.push_back({"/" + fs::relative(f, root).generic_string(), it->second});
      }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });

    std::string blob;
    std::vector<std::pair<std::size_t, std::size_t>> streams;  // offset, size
    for (const std::string& packed : compress_all(contents)) {
      streams.emplace_back(blob.size(), packed.size());
      blob += packed;
    }
    write_if_changed(blob_path, blob);

    std::ostringstream src;
    src << "// Generated by embed_pages from the page export; do not edit.\n"
        << "#include \"shell/page_table.h\"\n\n"
        << "__asm__(\n"
        << "    \".section .rodata.zelvra_pages,\\\"a\\\",@progbits\\n\"\n"
        << "    \".balign 16\\n\"\n"
        << "    \".globl zelvra_pages_blob\\n\"\n"
        << "    \".hidden zelvra_pages_blob\\n\"\n"
        << "    \"zelvra_pages_blob:\\n\"\n"
        << "    \".incbin " << asm_literal(blob_path.string()) << "\\n\"\n"
        << "    \".byte 0\\n\"\n"
        << "    \".previous\\n\");\n\n"
        << "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char zelvra_pages_blob[];\n\n"
        << "namespace zelvra {\n";
    if (entries.empty()) {
      src << "std::span<const PageEntry> embedded_page_table() { return {}; }\n";
    } else {
      src << "namespace {\nconst PageEntry kPages[] = {\n";
      for (const auto& e : entries) {
        const auto [offset, size] = streams[e.stream];
        src << "    {" << cpp_literal(e.path) << ", zelvra_pages_blob + " << offset << ", " << size << "},\n";
      }
      src << "};\n}  // namespace\n\n"
          << "std::span<const PageEntry> embedded_page_table() { return kPages; }\n";
    }
    src << "}  // namespace zelvra\n";
    write_if_changed(source_path, src.str());

    std::cout << "embed_pages: " << entries.size() << " files, " << contents.size() << " streams, "
              << blob.size() << " bytes compressed\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "embed_pages: " << e.what() << "\n";
    return 1;
  }
}

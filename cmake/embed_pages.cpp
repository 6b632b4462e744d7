// Build-time generator of the embedded page table.
//
//   embed_pages PAGES_DIR OUT_BLOB OUT_SOURCE
//
// Walks PAGES_DIR (a missing folder gives an empty table), compresses every regular file as one
// Brotli stream, stores each distinct content once in OUT_BLOB, and writes OUT_SOURCE: a C++ file
// that pulls OUT_BLOB into read-only data with the assembler's .incbin and defines
// zelvra::embedded_page_table() over it, sorted by path.
//
// The build runs it every time, so it has to be cheap when nothing changed: OUT_SOURCE.digest keeps
// a SHA-256 digest of everything the outputs are made from (the generator itself, the blob's path,
// every file's path and content), written after both outputs. When the digest is unchanged and the
// outputs are there, it leaves them alone without compressing anything. Otherwise each output is
// still rewritten only when its content changes, so an export rebuilt identically, or a rebuilt
// generator, does not cause a recompile or a relink.
#include <brotli/encode.h>
#include <openssl/evp.h>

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
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cpp_literal.h"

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

// Incremental SHA-256 with a hex result.
class Digest {
 public:
  Digest() : ctx_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1) {
      throw std::runtime_error("cannot start SHA-256");
    }
  }
  // Length-prefixed, so that consecutive fields cannot run into each other.
  void field(const std::string& bytes) {
    const std::string size = std::to_string(bytes.size()) + ":";
    update(size);
    update(bytes);
  }
  std::string hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx_.get(), md, &len) != 1) throw std::runtime_error("cannot finish SHA-256");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
      out += kHex[md[i] >> 4];
      out += kHex[md[i] & 0xf];
    }
    return out;
  }

 private:
  void update(const std::string& bytes) {
    if (EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size()) != 1) {
      throw std::runtime_error("cannot hash");
    }
  }
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

// The digest file's content, or nothing when it cannot be read.
std::string read_digest(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string line;
  std::getline(in, line);
  return line;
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
    const fs::path digest_path = fs::path(argv[3]) += ".digest";

    // Files in path order, so that the digest and the blob's layout do not depend on the order
    // the file system lists them in.
    std::vector<std::pair<std::string, fs::path>> files;  // entry path, file
    std::error_code ec;
    if (fs::is_directory(root, ec)) {
      for (const auto& de : fs::recursive_directory_iterator(root)) {
        if (de.is_regular_file()) files.emplace_back("/" + fs::relative(de.path(), root).generic_string(), de.path());
      }
    }
    std::sort(files.begin(), files.end());

    Digest digest;
    digest.field(read_file("/proc/self/exe"));
    digest.field(blob_path.string());
    std::vector<Entry> entries;
    std::vector<std::string> contents;       // distinct contents, in first-seen order
    std::map<std::string, std::size_t> seen;  // content -> stream index
    for (const auto& [path, file] : files) {
      std::string content = read_file(file);
      digest.field(path);
      digest.field(content);
      auto [it, inserted] = seen.emplace(std::move(content), contents.size());
      if (inserted) contents.push_back(it->first);
      entries.push_back({path, it->second});
    }
    const std::string made_from = digest.hex();
    if (read_digest(digest_path) == made_from && fs::exists(blob_path, ec) && fs::exists(source_path, ec)) {
      return 0;
    }
    fs::remove(digest_path, ec);
    fs::create_directories(blob_path.parent_path());
    fs::create_directories(fs::absolute(source_path).parent_path());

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
    write_if_changed(digest_path, made_from + "\n");

    std::cout << "embed_pages: " << entries.size() << " files, " << contents.size() << " streams, "
              << blob.size() << " bytes compressed\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "embed_pages: " << e.what() << "\n";
    return 1;
  }
}

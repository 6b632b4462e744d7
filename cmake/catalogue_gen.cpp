// Turns data/catalogue.txt into C++: one CatalogueEntry a line, in file order. Run by the build
// (cmake/catalogue.cmake); a malformed line stops the build with its line number.
//
// Usage: catalogue_gen INPUT OUTPUT
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cpp_literal.h"

namespace {

constexpr std::size_t kFields = 22;
constexpr std::size_t kFeedsField = 13;
constexpr std::size_t kPaywallField = 19;

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

bool fail(const std::string& input, int line_no, const std::string& why) {
  std::cerr << input << ":" << line_no << ": " << why << "\n";
  return false;
}

bool generate(const std::string& input, std::ostream& body, std::ostream& feeds) {
  std::ifstream in(input, std::ios::binary);
  if (!in) return fail(input, 0, "cannot be read");
  std::string line;
  int line_no = 0;
  std::size_t row = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = split(line, '|');
    if (f.size() != kFields) {
      return fail(input, line_no, "expected " + std::to_string(kFields) + " fields, found " +
                                      std::to_string(f.size()));
    }
    if (f[kPaywallField] != "si" && f[kPaywallField] != "no") {
      return fail(input, line_no, "paywall must be si or no");
    }
    std::vector<std::string> urls;
    for (const std::string& u : split(f[kFeedsField], ' ')) {
      if (!u.empty()) urls.push_back(u);
    }
    if (urls.empty()) return fail(input, line_no, "an outlet needs at least one feed");

    feeds << "constexpr std::string_view kFeeds" << row << "[] = {";
    for (std::size_t i = 0; i < urls.size(); ++i) feeds << (i ? ", " : "") << cpp_literal(urls[i]);
    feeds << "};\n";

    body << "    {";
    for (std::size_t i = 0; i < kFields; ++i) {
      if (i) body << ", ";
      if (i == kFeedsField) {
        body << "kFeeds" << row;
      } else if (i == kPaywallField) {
        body << (f[i] == "si" ? "true" : "false");
      } else {
        body << cpp_literal(f[i]);
      }
    }
    body << "},\n";
    ++row;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: catalogue_gen INPUT OUTPUT\n";
    return 2;
  }
  std::ostringstream body, feeds;
  if (!generate(argv[1], body, feeds)) return 1;
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << "// Generated from data/catalogue.txt by cmake/catalogue_gen.cpp. Do not edit.\n"
      << "#include \"main/catalogue.h\"\n\n"
      << "namespace zelvra {\nnamespace {\n\n"
      << feeds.str() << "\n"
      << "constexpr CatalogueEntry kEntries[] = {\n"
      << body.str() << "};\n\n"
      << "}  // namespace\n\n"
      << "std::span<const CatalogueEntry> catalogue_entries() { return kEntries; }\n\n"
      << "}  // namespace zelvra\n";
  out.close();
  if (!out) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}

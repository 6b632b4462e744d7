// Reading the feed fixtures of tests/data/feeds.
#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace zelvra::testing {

// Reads the named file under the feeds test data directory whole and in binary, so encodings and
// byte order marks reach the parser untouched. Throws when the file cannot be opened.
inline std::string read_feed_fixture(const std::string& name) {
  const std::string path = std::string(ZELVRA_TEST_DATA) + "/feeds/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace zelvra::testing

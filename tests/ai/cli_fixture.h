// A private world for the command-line tool tests: a temporary HOME, TMPDIR and PATH holding only
// a bin folder of fake tools (small sh scripts) plus the system folders the scripts need.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zelvra::testing {

inline void write_file(const std::filesystem::path& p, const std::string& content, unsigned mode = 0644) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
  ::chmod(p.c_str(), mode);
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliWorld : public ::testing::Test {
 protected:
  TempDir root;
  std::filesystem::path home = root / "home";
  std::filesystem::path bin = root / "bin";
  std::filesystem::path tmp = root / "tmp";
  std::string path_value = bin.string() + ":/usr/bin:/bin";
  zelvra::test::ScopedEnv home_env{"HOME", home.c_str()};
  zelvra::test::ScopedEnv tmp_env{"TMPDIR", tmp.c_str()};
  zelvra::test::ScopedEnv path_env{"PATH", path_value.c_str()};

  void SetUp() override {
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(tmp);
  }

  // A fake tool: an executable sh script with `body`.
  std::filesystem::path tool_at(const std::filesystem::path& where, const std::string& body) {
    write_file(where, "#!/bin/sh\n" + body + "\n", 0755);
    return where;
  }
  std::filesystem::path tool(const std::string& name, const std::string& body) { return tool_at(bin / name, body); }
};

}  // namespace zelvra::testing

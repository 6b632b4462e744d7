// The program's entry, run as its own process.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Runs the built program with no display and a throwaway HOME. It expects a nonzero exit and
// output that starts with the program's error prefix.
TEST(Entry, WithoutADisplayItEndsWithTheShellFailure) {
  const std::filesystem::path program = std::filesystem::path(ZELVRA_BINARY_DIR) / "zelvra";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "the program was not built";
  char home[] = "/tmp/zelvra-entry-XXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  // Unsetting both display variables leaves GTK nothing to open; 2>&1 captures stderr as well.
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + std::string(home) + "' XDG_DATA_HOME='" +
                              home + "/data' '" + program.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  const int status = pclose(pipe);
  // The directory is removed before the assertions so that a failing one leaves nothing behind.
  std::filesystem::remove_all(home);

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  // rfind at position 0 is a prefix test.
  EXPECT_EQ(output.rfind("Error ejecutando Zelvra: ", 0), 0u) << output;
}

}  // namespace

/*
 * Runs the built feed-dump tool on fixture files and checks its exit status and the JSON it prints
 * for a parsed feed. feed_dump builds a shell command from the binary and data directories fixed
 * at compile time. It reads all of standard output through a pipe and turns the wait status into
 * an exit code.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include <sys/wait.h>

namespace zelvra {
namespace {

struct ToolRun {
  int status = -1;
  std::string out;
};

// Both paths are single-quoted for the shell, and stderr is discarded so only the JSON is read.
// Status stays -1 if the pipe cannot be opened or the tool did not exit normally.
ToolRun feed_dump(const std::string& file) {
  const std::string command = std::string("'") + ZELVRA_BINARY_DIR + "/feed-dump' '" + ZELVRA_TEST_DATA +
                              "/feeds/" + file + "' 2>/dev/null";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.out.append(buf.data(), n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(FeedDump, PrintsTheParsedFeedAsJson) {
  const ToolRun run = feed_dump("rss2.xml");
  ASSERT_EQ(run.status, 0);
  const nlohmann::json j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["title"], "Diario Ejemplo - Portada");
  EXPECT_EQ(j["language"], "es-CL");
  EXPECT_EQ(j["links"][0]["rel"], "self");
  ASSERT_EQ(j["entries"].size(), 3u);
  const auto& e = j["entries"][0];
  EXPECT_EQ(e["title"], "Senado aprueba la reforma de pensiones en general");
  EXPECT_EQ(e["published"], 1797246900);
  // An absent value prints as JSON null, kept distinct from an empty string such as the third
  // entry's summary.
  EXPECT_TRUE(e["updated"].is_null());
  EXPECT_EQ(e["media"][0]["thumbnails"][0], "https://cdn.diarioejemplo.cl/2026/12/senado-300.jpg");
  EXPECT_EQ(j["entries"][2]["summary"], "");
  EXPECT_TRUE(j["entries"][1]["content"].is_null());
}

// Exit code 1 means the input was read but is not a feed; 2 means the file could not be read.
TEST(FeedDump, FailsOnWhatIsNoFeed) {
  EXPECT_EQ(feed_dump("html-page.html").status, 1);
  EXPECT_EQ(feed_dump("no-such-file.xml").status, 2);
}

}  // namespace
}  // namespace zelvra

#include "platform/folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace zelvra {
namespace {

EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(Folders, ResolvedFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string data, legacy, config;  // empty data: unresolvable
  };
  const Case cases[] = {
      {{{"HOME", "/home/ana"}},
       "/home/ana/.local/share/com.zelvra.noticias",
       "/home/ana/.local/share/com.mirvale.noticias",
       "/home/ana/.config/com.zelvra.noticias"},
      {{{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}},
       "/d/com.zelvra.noticias", "/d/com.mirvale.noticias", "/c/com.zelvra.noticias"},
      {{{"HOME", "/home/ana"}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", "relative/c"}},
       "/home/ana/.local/share/com.zelvra.noticias",
       "/home/ana/.local/share/com.mirvale.noticias",
       "/home/ana/.config/com.zelvra.noticias"},
      {{{"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}},
       "/d/com.zelvra.noticias", "/d/com.mirvale.noticias", "/c/com.zelvra.noticias"},
      {{}, "", "", ""},
      {{{"HOME", ""}}, "", "", ""},
      {{{"HOME", "home/ana"}}, "", "", ""},
      {{{"XDG_DATA_HOME", "/d"}}, "", "", ""},  // no config folder without a home
  };
  for (const auto& c : cases) {
    auto f = resolve_folders(env_of(c.env));
    if (c.data.empty()) {
      ASSERT_FALSE(f.ok());
      EXPECT_EQ(f.error(), "No se pudo resolver app_data_dir");
      continue;
    }
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f->data, c.data);
    EXPECT_EQ(f->legacy_data, c.legacy);
    EXPECT_EQ(f->config, c.config);
  }
}

TEST(Folders, PrivateDirIsCreatedOrTightened) {
  testing::TempDir dir;
  auto fresh = dir / "fresh";
  ASSERT_TRUE(ensure_private_dir(fresh).ok());
  EXPECT_EQ(testing::file_mode(fresh), 0700u);
  ASSERT_TRUE(ensure_private_dir(fresh).ok());  // again: accepted

  auto loose = dir / "loose";
  ASSERT_EQ(::mkdir(loose.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(loose.c_str(), 0777), 0);
  ASSERT_TRUE(ensure_private_dir(loose).ok());
  EXPECT_EQ(testing::file_mode(loose), 0700u);
}

TEST(Folders, PrivateDirRefusesLinksAndFiles) {
  testing::TempDir dir;
  auto target = dir / "elsewhere";
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  auto link = dir / "link";
  std::filesystem::create_directory_symlink(target, link);
  EXPECT_FALSE(ensure_private_dir(link).ok());
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(ensure_private_dir(dir / "file").ok());
  EXPECT_FALSE(ensure_private_dir(dir / "missing" / "child").ok());
}

TEST(Folders, PrivateFileDoesNotFollowLinks) {
  testing::TempDir dir;
  auto file = dir / "script.sh";
  ASSERT_TRUE(write_private_file(file, "echo hola\n", 0700).ok());
  EXPECT_EQ(testing::file_mode(file), 0700u);
  ASSERT_TRUE(write_private_file(file, "x").ok());  // rewritten, mode set again
  EXPECT_EQ(testing::file_mode(file), 0600u);
  std::ifstream in(file);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "x");

  auto victim = dir / "victim";
  std::ofstream(victim) << "keep";
  std::filesystem::create_symlink(victim, dir / "trap");
  EXPECT_FALSE(write_private_file(dir / "trap", "overwrite").ok());
  std::ifstream v(victim);
  std::string kept((std::istreambuf_iterator<char>(v)), {});
  EXPECT_EQ(kept, "keep");
}

}  // namespace
}  // namespace zelvra

#include "platform/folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace zelvra {
namespace {

namespace fs = std::filesystem;
using ::testing::StartsWith;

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

  // Ours without even our own rights on it: still ours to mend, through the descriptor looked at.
  auto shut = dir / "shut";
  ASSERT_EQ(::mkdir(shut.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(shut.c_str(), 0), 0);
  ASSERT_TRUE(ensure_private_dir(shut, Links::FollowOurs).ok());
  EXPECT_EQ(testing::file_mode(shut), 0700u);
}

TEST(Folders, PrivateDirRefusesFilesAndMissingParents) {
  testing::TempDir dir;
  std::ofstream(dir / "file") << "x";
  for (auto links : {Links::Refuse, Links::FollowOurs}) {
    auto file = ensure_private_dir(dir / "file", links);
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.error(), "No es una carpeta: " + (dir / "file").string());
    EXPECT_FALSE(ensure_private_dir(dir / "missing" / "child", links).ok());
  }
}

// What a link at the folder's path leads to. Working folders in the shared temporary folder refuse
// every link; the user's own folders follow a link of the user's own to a folder of the user's own,
// make that folder private and refuse everything else, naming the link and where it leads.
TEST(Folders, PrivateDirFollowsOnlyALinkOfOursToAFolderOfOurs) {
  const bool root = ::geteuid() == 0;  // only root can give a file to another user
  // Each case puts a link at `at` (maybe with a folder "elsewhere" in `scratch`) and answers the
  // link's target as written in it.
  using Make = std::function<fs::path(const fs::path& at, const fs::path& scratch)>;
  struct Case {
    const char* name;
    Make make;
    std::string refusal;  // under FollowOurs, the start of the error before "<link> -> <target>"; empty: used
    bool needs_root = false;
  };
  const auto link_to_folder = [](unsigned mode, uid_t owner) -> Make {
    return [mode, owner](const fs::path& at, const fs::path& scratch) {
      const fs::path folder = scratch / "elsewhere";
      EXPECT_EQ(::mkdir(folder.c_str(), mode), 0);
      EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
      EXPECT_EQ(::chown(folder.c_str(), owner, owner), 0);
      fs::create_directory_symlink(folder, at);
      return folder;
    };
  };
  const auto link_to = [](std::function<void(const fs::path& scratch)> make_target, fs::path target) -> Make {
    return [make_target, target](const fs::path& at, const fs::path& scratch) {
      const fs::path written = target.is_absolute() ? target : scratch / target;
      make_target(scratch);
      fs::create_symlink(written, at);
      return written;
    };
  };
  const uid_t me = ::geteuid();
  const Case cases[] = {
      {"to a folder of ours 0755", link_to_folder(0755, me), ""},
      {"relative, to a folder of ours 0777",
       [](const fs::path& at, const fs::path& scratch) {
         EXPECT_EQ(::mkdir((scratch / "elsewhere").c_str(), 0777), 0);
         EXPECT_EQ(::chmod((scratch / "elsewhere").c_str(), 0777), 0);
         fs::create_directory_symlink("elsewhere", at);
         return fs::path("elsewhere");
       },
       ""},
      {"through a second link of ours",
       [&](const fs::path& at, const fs::path& scratch) {
         link_to_folder(0755, me)(scratch / "step", scratch);
         fs::create_directory_symlink(scratch / "step", at);
         return scratch / "step";
       },
       ""},
      {"leading nowhere", link_to([](const fs::path&) {}, "nada"), "El enlace apunta a algo que no existe: "},
      {"to a file", link_to([](const fs::path& scratch) { std::ofstream(scratch / "file") << "x"; }, "file"),
       "No es una carpeta: "},
      // Refused at once: a fifo is never opened, which would wait for a writer.
      {"to a fifo", link_to([](const fs::path& scratch) { EXPECT_EQ(::mkfifo((scratch / "fifo").c_str(), 0600), 0); }, "fifo"),
       "No es una carpeta: "},
      {"to a device", link_to([](const fs::path&) {}, "/dev/null"), "No es una carpeta: "},
      {"to itself",
       [](const fs::path& at, const fs::path&) {
         fs::create_symlink(at, at);
         return at;
       },
       "No se pudo leer "},
      {"to another user's folder", link_to_folder(0755, 65534), "La carpeta pertenece a otro usuario: ", true},
      {"owned by another user, to a folder of ours",
       [&](const fs::path& at, const fs::path& scratch) {
         const fs::path folder = link_to_folder(0755, me)(at, scratch);
         EXPECT_EQ(::lchown(at.c_str(), 65534, 65534), 0);
         return folder;
       },
       "El enlace pertenece a otro usuario: ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && !root) continue;
    for (auto links : {Links::Refuse, Links::FollowOurs}) {
      testing::TempDir scratch;
      const fs::path at = scratch / "link";
      const fs::path target = c.make(at, scratch.path());
      const fs::path elsewhere = scratch / "elsewhere";
      const unsigned before = testing::file_mode(elsewhere);

      Status s = ensure_private_dir(at, links);
      if (links == Links::Refuse) {
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error(), "No es una carpeta: " + at.string());
        EXPECT_EQ(testing::file_mode(elsewhere), before);
      } else if (c.refusal.empty()) {
        EXPECT_TRUE(s.ok()) << s.error();
        EXPECT_EQ(testing::file_mode(elsewhere), 0700u);
        EXPECT_TRUE(fs::is_symlink(at));
      } else {
        ASSERT_FALSE(s.ok());
        EXPECT_THAT(s.error(), StartsWith(c.refusal + at.string() + " -> " + target.string()));
        EXPECT_EQ(testing::file_mode(elsewhere), before);
      }
    }
  }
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

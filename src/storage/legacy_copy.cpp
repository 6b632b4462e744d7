#include "storage/legacy_copy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include <sqlite3.h>

#include "platform/folders.h"

namespace zelvra {
namespace {

namespace fs = std::filesystem;

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;

// Removes the temporary copy and its journal unless it was moved into place.
class TempFile {
 public:
  explicit TempFile(fs::path path) : path_(std::move(path)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove(path_, ec);
    fs::remove(fs::path(path_.string() + "-journal"), ec);
  }
  const fs::path& path() const { return path_; }
  void release() { path_.clear(); }

 private:
  fs::path path_;
};

bool is_absent(const fs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) != 0 && errno == ENOENT;
}

bool is_plain_file(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

SqlitePtr open(const fs::path& p, int flags) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(p.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  SqlitePtr db(raw);
  if (rc != SQLITE_OK) return nullptr;
  sqlite3_busy_timeout(raw, 5000);
  return db;
}

bool backup(sqlite3* from, sqlite3* to) {
  sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
  if (!b) return false;
  int rc = sqlite3_backup_step(b, -1);
  int finish = sqlite3_backup_finish(b);
  return rc == SQLITE_DONE && finish == SQLITE_OK;
}

// Moves `from` to `to` only when `to` does not exist.
bool move_without_replacing(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // File systems without the no-replace rename: a hard link fails when the target exists.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

fs::path legacy_db_path(const fs::path& data_dir) {
  fs::path dir = data_dir;
  if (!dir.has_filename()) dir = dir.parent_path();  // a trailing separator
  if (!dir.has_parent_path() || dir.parent_path() == dir) return {};
  return dir.parent_path() / kLegacyAppIdentifier / kLegacyDbFileName;
}

void migrate_legacy_db(const fs::path& data_dir, const fs::path& db_path) {
  if (!is_absent(db_path)) return;
  const fs::path legacy = legacy_db_path(data_dir);
  if (legacy.empty() || !is_plain_file(legacy)) return;

  SqlitePtr from = open(legacy, SQLITE_OPEN_READONLY);
  if (!from) return;

  std::string pattern = (db_path.parent_path() / (db_path.filename().string() + ".copy-XXXXXX")).string();
  // Made with mode 0600, so the copy is private before it holds a row (its journal and, once moved
  // into place, its -wal and -shm take that mode from it).
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return;
  ::close(fd);
  TempFile temp{fs::path(pattern)};

  {
    SqlitePtr to = open(temp.path(), SQLITE_OPEN_READWRITE);
    if (!to || !backup(from.get(), to.get())) return;
  }
  if (move_without_replacing(temp.path(), db_path)) temp.release();
}

}  // namespace zelvra

#include "storage/db.h"

#include <sqlite3.h>

#include <limits>

#include "text/utf8.h"

namespace zelvra {

namespace {

// While another connection holds a conflicting lock, calls wait up to 5 seconds before failing as
// busy.
constexpr int kBusyTimeoutMs = 5000;

// With a handle, sqlite3_errmsg gives the message of the latest failing call on it; without one,
// sqlite3_errstr gives the fixed text for rc.
std::string message_of(sqlite3* db, int rc) {
  if (db != nullptr) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

// Used in column type errors; SQLITE_NULL and any unknown code fall to "Null".
const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

}  // namespace

// ---- Connection ----

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // The handle held before is closed first so assignment does not leak it, and the source is
    // emptied so its destructor does nothing.
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = other.db_;
    other.db_ = nullptr;
  }
  return *this;
}

Connection::~Connection() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

Status Connection::exec(const char* sql) {
  char* err = nullptr;
  // err is allocated by SQLite and must be released with sqlite3_free, which accepts null.
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (rc == SQLITE_OK) return {};
  std::string msg = err != nullptr ? err : message_of(db_, rc);
  sqlite3_free(err);
  return Error{std::move(msg)};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  // sqlite3_prepare_v2 takes the length as int, so longer text would not fit the cast below.
  if (sql.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return Error{"statement too long"};
  }
  sqlite3_stmt* stmt = nullptr;
  // With an explicit length the text need not end in a NUL; only its first statement is compiled
  // and any rest is ignored.
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return Error{message_of(db_, rc)};
  }
  // The Statement keeps the raw handle only for messages and changes(); it does not own it.
  return Statement(db_, stmt);
}

// SQLITE_ERROR matters only when db_ is null, as the fallback code for the text.
std::string Connection::last_error() const { return message_of(db_, SQLITE_ERROR); }

Result<Connection> open_db(const std::filesystem::path& path) {
  const std::string& name = path.native();
  // An embedded NUL would cut the name passed through c_str, and SQLite takes names as UTF-8, so
  // either is refused before opening.
  if (name.find('\0') != std::string::npos || !is_valid_utf8(name)) {
    return Error{"SQLite open error: the database path is not valid text"};
  }
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  Connection conn(raw);  // closes the handle on every path, also after a failed open
  // raw is null only when SQLite could not allocate a handle, in which case message_of falls back
  // to the code's text.
  if (rc != SQLITE_OK) return Error{"SQLite open error: " + message_of(raw, rc)};
  // Later codes carry extended values, such as SQLITE_CONSTRAINT_UNIQUE rather than plain
  // SQLITE_CONSTRAINT.
  sqlite3_extended_result_codes(raw, 1);
  rc = sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  if (rc != SQLITE_OK) return Error{"SQLite open error: " + message_of(raw, rc)};
  // A failure here leaves the connection usable with the library's defaults.
  (void)conn.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
  // Moved out to the caller, so the wrapper's destructor does not close the handle here.
  return conn;
}

// ---- Statement ----

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The statement held before is finalized first; finalizing null does nothing, so an empty
    // target is fine.
    sqlite3_finalize(stmt_);
    db_ = other.db_;
    stmt_ = other.stmt_;
    other.stmt_ = nullptr;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Status Statement::check(int rc) const {
  if (rc == SQLITE_OK) return {};
  return Error{message_of(db_, rc)};
}

Status Statement::bind_text(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view need not outlive it;
  // the 64-bit length avoids narrowing.
  return check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Status Statement::bind_optional_text(int index, const std::optional<std::string>& text) {
  return text ? bind_text(index, *text) : bind_null(index);
}

Status Statement::bind_int(int index, int64_t value) {
  return check(sqlite3_bind_int64(stmt_, index, value));
}

Status Statement::bind_null(int index) { return check(sqlite3_bind_null(stmt_, index)); }

// Every code other than ROW or DONE, such as busy after the time-out or a constraint failure,
// becomes an error.
Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return Error{message_of(db_, rc)};
}

// Any rows produced are discarded; it stops at DONE or at the first error.
Status Statement::run() {
  for (;;) {
    auto r = step();
    if (!r) return Error{r.error()};
    if (!*r) return {};
  }
}

// Bindings survive the reset, so a caller reusing the statement rebinds every parameter that must
// change.
void Statement::reset() { sqlite3_reset(stmt_); }

// Counts the last change on the whole connection, not only on this statement.
int64_t Statement::changes() const { return sqlite3_changes64(db_); }

Error Statement::column_type_error(int col) const {
  const char* name = sqlite3_column_name(stmt_, col);
  return Error{std::string("Invalid column type ") + type_name(sqlite3_column_type(stmt_, col)) +
               " at index: " + std::to_string(col) + ", name: " + (name != nullptr ? name : "?")};
}

Result<std::string> Statement::text(int col) const {
  // No conversion is done: an INTEGER or NULL value gives, for example, "Invalid column type
  // Integer at index: 1, name: valor".
  if (sqlite3_column_type(stmt_, col) != SQLITE_TEXT) return column_type_error(col);
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  // The bytes count is read after the text pointer, so the length matches the returned text and
  // embedded NULs are kept.
  std::string value(data != nullptr ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
  if (!is_valid_utf8(value)) {
    const char* name = sqlite3_column_name(stmt_, col);
    return Error{"Invalid UTF-8 text at index: " + std::to_string(col) + ", name: " + (name != nullptr ? name : "?")};
  }
  return value;
}

Result<std::optional<std::string>> Statement::optional_text(int col) const {
  // NULL gives an empty optional; a value of any other non-TEXT kind is still an error.
  if (sqlite3_column_type(stmt_, col) == SQLITE_NULL) return std::optional<std::string>{};
  auto r = text(col);
  if (!r) return Error{r.error()};
  return std::optional<std::string>(std::move(*r));
}

Result<int64_t> Statement::integer(int col) const {
  if (sqlite3_column_type(stmt_, col) != SQLITE_INTEGER) return column_type_error(col);
  return static_cast<int64_t>(sqlite3_column_int64(stmt_, col));
}

Result<std::optional<int64_t>> Statement::optional_integer(int col) const {
  if (sqlite3_column_type(stmt_, col) == SQLITE_NULL) return std::optional<int64_t>{};
  auto r = integer(col);
  if (!r) return Error{r.error()};
  return std::optional<int64_t>(*r);
}

Result<bool> Statement::flag(int col) const {
  auto r = integer(col);
  if (!r) return Error{r.error()};
  // Any non-zero integer is true, so 2 reads as true.
  return *r != 0;
}

// ---- Transaction ----

Result<Transaction> Transaction::begin(Connection& conn, Kind kind) {
  // IMMEDIATE takes the write lock at BEGIN, so a competing writer is met before any statement
  // runs; DEFERRED waits until the first write.
  Status s = conn.exec(kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
  if (!s) return Error{s.error()};
  return Transaction(conn);
}

Transaction::~Transaction() {
  // Leaving scope without a successful commit, on any early return, rolls back; the rollback's
  // status is ignored.
  if (conn_ != nullptr) (void)conn_->exec("ROLLBACK");
}

Status Transaction::commit() {
  if (conn_ == nullptr) return Error{"transaction already finished"};
  Status s = conn_->exec("COMMIT");
  // A failed COMMIT can leave the transaction open, so an explicit ROLLBACK ends it; conn_ is
  // cleared either way, so the destructor does nothing and a second commit returns an error.
  if (!s) {
    (void)conn_->exec("ROLLBACK");
  }
  conn_ = nullptr;
  return s;
}

}  // namespace zelvra

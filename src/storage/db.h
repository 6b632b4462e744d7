// The SQLite layer: a connection, prepared statements with numbered parameters, and a transaction
// that rolls back unless committed. Every storage operation opens its own connection with open_db,
// uses it on one thread for a handful of statements and lets it close.
//
// Getters are strict: text only from a TEXT value holding valid UTF-8, integers only from INTEGER
// values, NULL only through the optional getters. A value of another kind is an error naming the
// column, so a damaged row is noticed instead of silently read as something else. Database errors
// carry the library's own message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zelvra {

class Statement;

class Connection {
 public:
  explicit Connection(sqlite3* db) : db_(db) {}
  Connection(Connection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs one or more statements without parameters; stops at the first failing one.
  Status exec(const char* sql);
  Result<Statement> prepare(std::string_view sql);
  // The library's message for the last failure on this connection.
  std::string last_error() const;
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_;
};

// Opens (creating it when absent) the database file read-write, with URI file names allowed, no
// per-connection mutex and extended result codes; busy time-out 5000 ms; WAL, synchronous NORMAL
// and foreign keys requested (a failure of those pragmas is ignored). Failure:
// "SQLite open error: " and the library's message.
Result<Connection> open_db(const std::filesystem::path& path);

class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters are numbered from 1 (?1, ?2, ...).
  Status bind_text(int index, std::string_view text);
  Status bind_optional_text(int index, const std::optional<std::string>& text);  // NULL when absent
  Status bind_int(int index, int64_t value);
  Status bind_flag(int index, bool value) { return bind_int(index, value ? 1 : 0); }
  Status bind_null(int index);

  // Advances to the next row: true when a row is available, false when done.
  Result<bool> step();
  // Steps until done (for statements without rows).
  Status run();
  // Makes the statement ready to run again; bindings are kept until rebound.
  void reset();
  // Rows changed by the last INSERT, UPDATE or DELETE run on this statement's connection.
  int64_t changes() const;

  // Column getters, columns numbered from 0, valid after step() gave a row.
  Result<std::string> text(int col) const;
  Result<std::optional<std::string>> optional_text(int col) const;
  Result<int64_t> integer(int col) const;
  Result<std::optional<int64_t>> optional_integer(int col) const;
  Result<bool> flag(int col) const;  // an INTEGER, non-zero being true

 private:
  Status check(int rc) const;
  Error column_type_error(int col) const;
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

// BEGIN on construction through begin(); ROLLBACK on destruction unless commit() succeeded.
class Transaction {
 public:
  enum class Kind { Deferred, Immediate };
  static Result<Transaction> begin(Connection& conn, Kind kind = Kind::Deferred);

  Transaction(Transaction&& other) noexcept : conn_(other.conn_) { other.conn_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  // On failure the transaction is rolled back and the library's message returned.
  Status commit();

 private:
  explicit Transaction(Connection& conn) : conn_(&conn) {}
  Connection* conn_;
};

}  // namespace zelvra

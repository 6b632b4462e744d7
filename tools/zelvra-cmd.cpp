// Runs one page command through the dispatcher on a database, without a window:
//
//   zelvra-cmd --db PATH NAME [JSON]
//
// The schema is applied first (as at start-up), so a new file can be used directly.
// Prints the JSON answer on standard output (exit 0), or the error text on standard error (exit 1).
// JSON is the command's argument object; it defaults to {}.
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "storage/app_state.h"
#include "storage/db.h"
#include "commands/dispatcher.h"
#include "storage/schema.h"

namespace {

int usage() {
  std::fputs("usage: zelvra-cmd --db PATH NAME [JSON]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5 || std::string_view(argv[1]) != "--db") return usage();
  zelvra::AppState state{argv[2]};
  const std::string name = argv[3];
  nlohmann::json args = nlohmann::json::object();
  if (argc == 5) {
    try {
      args = nlohmann::json::parse(argv[4]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "invalid JSON arguments: %s\n", e.what());
      return 2;
    }
  }

  {
    auto conn = zelvra::open_db(state.db_path);
    zelvra::Status s = conn ? zelvra::apply_schema(*conn) : zelvra::Status(zelvra::Error{conn.error()});
    if (!s) {
      std::fprintf(stderr, "%s\n", s.error().c_str());
      return 1;
    }
  }

  struct Answer {
    bool ok;
    std::string payload;
  };
  auto promise = std::make_shared<std::promise<Answer>>();
  auto answer = promise->get_future();
  zelvra::Reply reply([promise](bool ok, std::string payload) { promise->set_value({ok, std::move(payload)}); });
  if (!zelvra::dispatch_command(state, name, args, reply)) {
    std::fprintf(stderr, "Command %s not found\n", name.c_str());
    return 1;
  }
  reply = zelvra::Reply([](bool, std::string) {});  // drop our handle; the command holds its own
  Answer a = answer.get();
  std::fprintf(a.ok ? stdout : stderr, "%s\n", a.payload.c_str());
  std::fflush(nullptr);
  // Tasks that outlive the answer end with the process.
  std::_Exit(a.ok ? 0 : 1);
}

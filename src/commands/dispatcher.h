// The command dispatcher: the one entry of every page command without a module prefix.
//
// A command is chosen by its exact name (case matters, no trimming, no prefixes). Inline commands
// run on the calling thread and have answered when dispatch_command returns; task commands are
// started on the task runtime and answer when they end. Arguments are read in the order of the
// command's table entry; the first failing one answers the invalid-args text. Every handled
// invocation is answered exactly once; an unknown name is not handled (false) and the caller
// answers "Command {name} not found".
//
// Syncs: at most one runs at a time on a database. `sync_feeds` called while one runs starts none
// and answers that run's statistics or error text; `await_sync` never starts one: it answers the
// outcome of the run under way, or null when none runs. The snapshot's `sincronizando` tells
// whether one runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/app_state.h"
#include "commands/command_args.h"
#include "core/reader_opener.h"
#include "core/json_reader.h"
#include "core/result.h"
#include "platform/reply.h"

namespace zelvra {

enum class ArgForm {
  Text,              // a string
  OptionalText,      // a string, null or absent
  Flag,              // true or false
  Integer,           // a signed 64-bit integer
  OptionalTextList,  // an array of strings, null or absent
  Ajustes,           // the settings record
  NuevoMedioInput,   // the new-outlet record
  EditarMedioInput,  // the outlet-edit record
};

struct ArgSpec {
  std::string_view key;
  ArgForm form;
};

enum class Runs { Inline, Task };

struct CommandContext {
  const AppState& state;
  std::string_view name;
  const CommandArgs& args;  // already checked against the command's ArgSpecs
  ReaderOpener* reader = nullptr;  // the reader window; none where there are no windows
};

// A command body answers JSON text ("null" when it has nothing to say) or an error text.
using CommandBody = Result<std::string> (*)(const CommandContext&);

struct CommandSpec {
  std::string_view name;
  Runs runs;
  std::vector<ArgSpec> args;
  CommandBody body;
};

// The command of that exact name, or nothing.
const CommandSpec* find_command(std::string_view name);
// Every command name, in table order.
std::vector<std::string_view> command_names();

// Reads every argument of `spec` in order; the first failure is the invalid-args text.
Status check_command_args(const CommandSpec& spec, const CommandArgs& args);

// `reader` opens the reader window for the commands that need it; it must outlive every command
// started with it. Without one those commands answer that the reader is not available.
bool dispatch_command(const AppState& state, std::string_view name, const Json& args, Reply reply,
                      ReaderOpener* reader = nullptr);

}  // namespace zelvra

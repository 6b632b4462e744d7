/*
 * Routes page commands by exact name through one static table. dispatch_command finds the entry by
 * a linear search. An inline command runs on the calling thread. A task command is spawned with
 * its own copies of the state, the payload and the reply. run_command first reads every argument
 * the entry declares with check_command_args, then calls the body. It turns the answer, the error
 * or any thrown exception into exactly one resolve or reject. The sync commands lean on
 * SYNC_FLIGHT, so concurrent callers share one run per database instead of starting another.
 */
#include "commands/dispatcher.h"

#include <exception>

#include "fetcher/sync.h"
#include "fetcher/sync_flight.h"
#include "storage/ajustes.h"
#include "commands/ai_commands.h"
#include "commands/cli_commands.h"
#include "commands/reader_commands.h"
#include "commands/snapshot.h"
#include "commands/agregar_medio.h"
#include "commands/ajustes_commands.h"
#include "commands/discover_command.h"
#include "commands/medio_commands.h"
#include "commands/medio_inputs.h"
#include "platform/task_runtime.h"
#include "commands/translate_commands.h"

namespace zelvra {

namespace {

Result<std::string> get_snapshot_command(const CommandContext& ctx) { return get_snapshot(ctx.state.db_path); }

Result<std::string> sync_feeds_command(const CommandContext& ctx) {
  auto regions = ctx.args.optional_text_list("regions");
  if (!regions) return Error{regions.error()};
  // Absent or null regions arrive as an empty optional; run_or_join_sync either starts a run or
  // joins the one in flight.
  auto stats = run_or_join_sync(ctx.state, *regions);
  if (!stats) return Error{stats.error()};
  return sync_stats_json(*stats);
}

// Joins the sync under way on the database and answers its outcome; null when none runs. Never
// starts a sync, so a page that saw one running can wait for it without risking a second one.
Result<std::string> await_sync_command(const CommandContext& ctx) {
  // The outer optional is empty when nothing runs; the inner Result is the joined run's statistics
  // or its error text.
  auto outcome = SYNC_FLIGHT.join(ctx.state.db_path);
  if (!outcome) return std::string("null");
  if (!*outcome) return Error{outcome->error()};
  return sync_stats_json(**outcome);
}

// Drops the value and keeps only success or the error text, so every reader's result can be
// checked the same way in check_command_args.
template <typename T>
Status status_of(const Result<T>& r) {
  if (r) return {};
  return Error{r.error()};
}

// Built once on first use as a function-local static, so the pointers find_command hands out stay
// valid for the program's life. With a repeated name, only the first entry could ever be found.
const std::vector<CommandSpec>& command_table() {
  using F = ArgForm;
  // Each entry gives the name, where the command runs, the arguments checked in order, and the
  // body. The body reads the same keys again, so each key here must match what its body reads.
  static const std::vector<CommandSpec> table = {
      {"get_snapshot", Runs::Inline, {}, get_snapshot_command},
      {"agregar_medio", Runs::Task, {{"input", F::NuevoMedioInput}}, agregar_medio_command},
      {"editar_medio", Runs::Inline, {{"input", F::EditarMedioInput}}, editar_medio_command},
      {"eliminar_medio", Runs::Inline, {{"slug", F::Text}}, eliminar_medio_command},
      {"toggle_favorito", Runs::Inline, {{"slug", F::Text}, {"favorito", F::Flag}}, toggle_favorito_command},
      {"toggle_suscripcion", Runs::Inline, {{"slug", F::Text}, {"suscrito", F::Flag}}, toggle_suscripcion_command},
      {"save_ajustes", Runs::Inline, {{"ajustes", F::Ajustes}}, save_ajustes_command},
      {"purge_now", Runs::Inline, {{"retentionDays", F::Integer}}, purge_now_command},
      {"check_cli_status", Runs::Inline, {}, check_cli_status_command},
      {"sync_feeds", Runs::Task, {{"regions", F::OptionalTextList}}, sync_feeds_command},
      {"await_sync", Runs::Task, {}, await_sync_command},
      {"discover_outlet", Runs::Task, {{"url", F::Text}}, discover_outlet_command},
      {"open_reader", Runs::Task,
       {{"url", F::Text}, {"titulo", F::Text}, {"medioSlug", F::OptionalText}, {"translated", F::Flag}},
       open_reader_command},
      {"open_outlet_login", Runs::Task, {{"url", F::Text}, {"nombre", F::Text}}, open_outlet_login_command},
      {"translate_story", Runs::Task, {{"historiaId", F::Text}}, translate_story_command},
      {"translate_article", Runs::Task,
       {{"articuloId", F::Text}, {"titulo", F::Text}, {"bajada", F::Text}},
       translate_article_command},
      {"analyze_story_ai", Runs::Task, {{"historiaId", F::Text}}, analyze_story_ai_command},
      {"test_ai_connection", Runs::Task, {{"ajustes", F::Ajustes}}, test_ai_connection_command},
      {"list_local_models", Runs::Task, {{"provider", F::Text}, {"baseUrl", F::Text}}, list_local_models_command},
      {"connect_cli_auth", Runs::Inline, {{"tool", F::Text}}, connect_cli_auth_command},
  };
  return table;
}

void run_command(const CommandSpec& spec, const AppState& state, const Json& payload, const Reply& reply,
                 ReaderOpener* reader) {
  // The try covers both the argument check and the body, so an exception from either still
  // produces one rejection.
  try {
    CommandArgs args(spec.name, payload);
    // The first bad argument rejects the call, and the body never runs.
    if (Status s = check_command_args(spec, args); !s) {
      reply.reject(s.error());
      return;
    }
    CommandContext ctx{state, spec.name, args, reader};
    auto answer = spec.body(ctx);
    if (answer) {
      reply.resolve(std::move(*answer));
    } else {
      reply.reject(answer.error());
    }
  } catch (...) {
    reply.reject(current_exception_text());
  }
}

}  // namespace

const CommandSpec* find_command(std::string_view name) {
  for (const auto& spec : command_table()) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const auto& spec : command_table()) names.push_back(spec.name);
  return names;
}

// Stops at the first failing argument; a spec with no arguments always passes. The switch covers
// every ArgForm value.
Status check_command_args(const CommandSpec& spec, const CommandArgs& args) {
  for (const auto& arg : spec.args) {
    Status s;
    switch (arg.form) {
      case ArgForm::Text: s = status_of(args.text(arg.key)); break;
      case ArgForm::OptionalText: s = status_of(args.optional_text(arg.key)); break;
      case ArgForm::Flag: s = status_of(args.flag(arg.key)); break;
      case ArgForm::Integer: s = status_of(args.integer(arg.key)); break;
      case ArgForm::OptionalTextList: s = status_of(args.optional_text_list(arg.key)); break;
      case ArgForm::Ajustes: s = status_of(args.record<Ajustes>(arg.key, parse_ajustes)); break;
      case ArgForm::NuevoMedioInput: s = status_of(args.record<NuevoMedioInput>(arg.key, parse_nuevo_medio_input)); break;
      case ArgForm::EditarMedioInput: s = status_of(args.record<EditarMedioInput>(arg.key, parse_editar_medio_input)); break;
    }
    if (!s) return s;
  }
  return {};
}

bool dispatch_command(const AppState& state, std::string_view name, const Json& args, Reply reply,
                      ReaderOpener* reader) {
  const CommandSpec* spec = find_command(name);
  // An unknown name leaves the reply untouched, so the caller can answer it.
  if (spec == nullptr) return false;
  if (spec->runs == Runs::Inline) {
    run_command(*spec, state, args, reply, reader);
    return true;
  }
  try {
    // The payload is copied because the caller's Json may be gone before the task runs. `spec`
    // points into the static table, and `reader` must outlive the task. The second callback
    // rejects the reply when the runtime reports an error for the task.
    spawn([spec, state, payload = args, reply, reader] { run_command(*spec, state, payload, reply, reader); },
          [reply](std::string error) { reply.reject(std::move(error)); });
  } catch (...) {
    // If spawn throws, the body never ran, so this rejection is the reply's only answer.
    reply.reject(current_exception_text());  // the task could not be started
  }
  return true;
}

}  // namespace zelvra

/*
 * Three thin command bodies, each with the same shape. Each reads its arguments from the context,
 * calls the AI module, and writes the result as JSON text. A failure from reading an argument or
 * from the call is passed on as the answer's error text unchanged.
 */
#include "commands/ai_commands.h"

#include "ai/connection_test.h"
#include "ai/local_models.h"
#include "ai/story_analysis.h"
#include "core/json_writer.h"
#include "core/records_json.h"
#include "storage/ajustes.h"

namespace zelvra {

Result<std::string> analyze_story_ai_command(const CommandContext& ctx) {
  auto id = ctx.args.text("historiaId");
  if (!id) return Error{id.error()};
  // Needs both the database path and the state's endpoints.
  auto analisis = analyze_story(ctx.state.db_path, ctx.state.endpoints, *id);
  if (!analisis) return Error{analisis.error()};
  std::string out;
  JsonWriter w(out);
  write_ai_analysis_json(w, *analisis);
  return out;
}

Result<std::string> test_ai_connection_command(const CommandContext& ctx) {
  // The settings come from the form rather than from storage, so a configuration can be tested
  // before it is saved.
  auto ajustes = ctx.args.record<Ajustes>("ajustes", parse_ajustes);
  if (!ajustes) return Error{ajustes.error()};
  auto message = test_ai_connection(*ajustes, ctx.state.endpoints);
  if (!message) return Error{message.error()};
  return json_quote(*message);
}

Result<std::string> list_local_models_command(const CommandContext& ctx) {
  auto provider = ctx.args.text("provider");
  if (!provider) return Error{provider.error()};
  auto base_url = ctx.args.text("baseUrl");
  if (!base_url) return Error{base_url.error()};
  auto names = list_local_models(*provider, *base_url);
  if (!names) return Error{names.error()};
  std::string out;
  // The temporary writer appends the array into `out` before the statement ends.
  JsonWriter(out).string_list(*names);
  return out;
}

}  // namespace zelvra

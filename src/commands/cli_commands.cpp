/*
 * Commands for the AI command-line tools. The status command renders what check_cli_tools reports
 * as JSON. The connect command passes the tool id on and answers its message as a JSON string.
 */
#include "commands/cli_commands.h"

#include "ai/cli_auth.h"
#include "core/json_writer.h"

namespace zelvra {

std::string cli_status_json(const CliStatus& status) {
  std::string out;
  JsonWriter w(out);
  w.begin_object().key("tools").begin_array();
  for (const auto& t : status.tools) {
    w.begin_object()
        .key("id").string(t.id)
        .key("nombre").string(t.nombre)
        .key("installed").boolean(t.installed)
        .key("path").optional_string(t.path)
        .key("logged_in").boolean(t.logged_in)
        .end_object();
  }
  w.end_array().key("npm_available").boolean(status.npm_available).end_object();
  return out;
}

// Takes no arguments, so the context goes unused.
Result<std::string> check_cli_status_command(const CommandContext&) { return cli_status_json(check_cli_tools()); }

Result<std::string> connect_cli_auth_command(const CommandContext& ctx) {
  auto tool = ctx.args.text("tool");
  if (!tool) return Error{tool.error()};
  auto message = connect_cli_tool(*tool);
  if (!message) return Error{message.error()};
  return json_quote(*message);
}

}  // namespace zelvra

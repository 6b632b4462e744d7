/*
 * Reads "url", runs feed discovery through the state's endpoints, and answers the result as JSON
 * or passes its error text on.
 */
#include "commands/discover_command.h"

#include "fetcher/discovery.h"

namespace zelvra {

Result<std::string> discover_outlet_command(const CommandContext& ctx) {
  auto url = ctx.args.text("url");
  if (!url) return Error{url.error()};
  auto result = discover_feed(*url, ctx.state.endpoints);
  if (!result) return Error{result.error()};
  return discover_result_json(*result);
}

}  // namespace zelvra

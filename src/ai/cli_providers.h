// The AI providers that are command-line tools the user signed in to: Codex ("chatgpt-plus",
// "chatgpt_cli"), Claude ("claude-cli") and Antigravity ("gemini-cli").
//
// Each call locates its tool (cli_finders.h), runs it once as a child process with the prompt
// (never through a shell), waits at most 120 seconds and turns its output into an AiReply or a
// Spanish error text. The tools run in private working folders under the temporary folder
// (mode 0700, owned by us); a folder that someone else prepared is refused. A tool still running at
// the limit is killed.
#pragma once

#include <chrono>
#include <string_view>

#include "ai/ai_reply.h"
#include "core/result.h"

namespace zelvra {

// `model` is the trimmed model setting, `effort` the trimmed effort setting or "low".
Result<AiReply> call_cli_provider(std::string_view provider, std::string_view model, std::string_view effort,
                                  std::string_view system, std::string_view user);

// The same with another time limit (tests).
Result<AiReply> call_cli_provider(std::string_view provider, std::string_view model, std::string_view effort,
                                  std::string_view system, std::string_view user, std::chrono::milliseconds limit);

}  // namespace zelvra

// The AI providers reached through a command-line tool the user is signed in to.
//
// `provider` is one of "chatgpt-plus", "chatgpt_cli", "claude-cli", "gemini-cli"; `model` is the
// trimmed ai_model setting (possibly empty); `effort` the trimmed ai_reasoning_effort, or "low"
// when that is empty. Runs one tool to its end or its time limit and answers the tool's reply or
// an error text in Spanish for the page.
#pragma once

#include <string_view>

#include "ai/ai_reply.h"
#include "core/result.h"

namespace zelvra {

Result<AiReply> call_cli_provider(std::string_view provider, std::string_view model, std::string_view effort,
                                  std::string_view system, std::string_view user);

}  // namespace zelvra

/*
 * Runs one prompt through a locally installed AI command-line tool as a child process and turns
 * the result into an AiReply. call_cli_provider picks run_codex, run_claude or run_agy by provider
 * id. Each of these finds its tool, makes a private working folder under the temporary folder,
 * fills a ChildRequest with arguments, input and a time limit, and maps the ChildOutcome to a
 * reply or an error text. Codex writes its answer to a file that is read and then deleted; the
 * other two tools are read from standard output. Every output goes through repair_utf8 and is
 * trimmed, and error details are cut to kDetailChars.
 */
#include "ai/cli_providers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/cli_finders.h"
#include "platform/child_process.h"
#include "platform/folders.h"
#include "platform/unique_fd.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {

namespace {

namespace fs = std::filesystem;

// 120 seconds. The timeout messages quote this same figure, so both must change together.
constexpr std::chrono::milliseconds kToolLimit{120000};
constexpr size_t kDetailChars = 240;

// Shortens the text to kDetailChars characters using utf8_prefix.
std::string cut(std::string_view s) { return std::string(utf8_prefix(s, kDetailChars)); }
std::string trimmed(std::string_view s) { return std::string(trim_space(s)); }

// A working folder under the temporary folder that only we can use.
Result<fs::path> private_folder(std::string_view name) {
  // The folder is made private before it is used; if that fails, the whole run aborts with the
  // error.
  fs::path dir = temp_dir() / std::string(name);
  if (Status s = ensure_private_dir(dir); !s) return Error{s.error()};
  return dir;
}

// Reads a file without following a link at its path; empty when it cannot be read.
std::string read_answer_file(const fs::path& file) {
  // O_NOFOLLOW makes the open fail on a link at the answer path, which then gives empty content
  // instead of reading another file.
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  std::string content;
  if (!fd) return content;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    // An interrupted read is retried. Any other error, or end of file, ends the loop and keeps
    // what was read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    content.append(buf, static_cast<size_t>(n));
  }
  return content;
}

// Names each answer file by the current time. The caller clamps a negative value to 0.
int64_t unix_nanos() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

// The last line of `text` that is not blank, without its line ending, cut to 240 characters.
std::string last_meaningful_line(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  for (;;) {
    size_t nl = text.find('\n', from);
    // The split keeps an empty last piece after a final newline; the reverse scan below skips it
    // as blank.
    lines.push_back(text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from));
    if (nl == std::string_view::npos) break;
    from = nl + 1;
  }
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::string_view line = *it;
    // A CR at the end of a line is removed before the blank test; the line is otherwise returned
    // untrimmed. For example, "warn\nerror: bad\r\n\n" gives "error: bad".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!trim_space(line).empty()) return cut(line);
  }
  // Returned only when every line is blank, including for an empty text.
  return "Error desconocido";
}

bool mentions_login(std::string_view err, std::string_view out) {
  // stderr and stdout are joined and lowercased, so the search ignores case.
  const std::string lower = to_lower(std::string(err) + "\n" + std::string(out));
  for (std::string_view word : {"login", "not logged in", "unauthorized"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// Unknown effort values fall back to low. xhigh passes through here but not in claude_effort.
std::string_view codex_effort(std::string_view effort) {
  for (std::string_view e : {"low", "medium", "high", "xhigh"}) {
    if (effort == e) return e;
  }
  return "low";
}

std::string_view claude_effort(std::string_view effort) {
  for (std::string_view e : {"low", "medium", "high"}) {
    if (effort == e) return e;
  }
  return "low";
}

Result<AiReply> run_codex(std::string_view model, std::string_view effort, std::string_view system,
                          std::string_view user, std::chrono::milliseconds limit) {
  std::string m = trimmed(model);
  // A blank model gets this fixed default, which then also appears in the reply label and in the
  // error texts.
  if (m.empty()) m = "gpt-6-luna";
  auto tool = find_codex();
  if (!tool) {
    return Error{"No se encontró Codex/ChatGPT Plus en este equipo. Instala OpenAI Codex o usa otra opción en Ajustes."};
  }
  auto folder = private_folder("mirvale-codex-sandbox");
  if (!folder) return Error{"Error al ejecutar Codex (" + tool->string() + "): " + folder.error()};
  int64_t nanos = unix_nanos();
  // The file name holds the current time in nanoseconds, clamped at 0. The same path is given to
  // the tool with -o and read back afterwards.
  const fs::path answer = *folder / ("out-" + std::to_string(nanos < 0 ? 0 : nanos) + ".txt");
  const std::string e(codex_effort(effort));
  ChildRequest req;
  req.program = *tool;
  // The prompt reaches the tool through req.input rather than as an argument.
  req.args = {"exec", "-m", m, "-c", "model_reasoning_effort=" + e, "--ephemeral", "--skip-git-repo-check",
              "-s", "read-only", "-o", answer.string(), "-"};
  req.working_folder = *folder;
  // The system text and an instruction not to run commands are placed before the user text in a
  // single input.
  req.input = std::string(system) +
              "\n\nIMPORTANTE: No ejecutes comandos ni inspecciones archivos. Responde directamente usando solo el "
              "texto provisto.\n\n" +
              std::string(user);
  req.limit = limit;
  ChildOutcome run = run_child(req);
  switch (run.kind) {
    case ChildOutcome::Kind::StartFailed:
      return Error{"Error al ejecutar Codex (" + tool->string() + "): " + run.error};
    // On a timeout or a wait failure the answer file is removed before returning.
    case ChildOutcome::Kind::TimedOut:
      ::unlink(answer.c_str());
      return Error{"Tiempo de espera agotado (120 s) esperando respuesta de " + m + " (" + e + ")."};
    case ChildOutcome::Kind::WaitFailed:
      ::unlink(answer.c_str());
      return Error{"Error esperando Codex: " + run.error};
    default:
      break;
  }
  // The file is read even after a failed exit, then deleted. A reply needs a clean exit and
  // non-empty text.
  const std::string text = trimmed(repair_utf8(read_answer_file(answer)));
  ::unlink(answer.c_str());
  if (run.kind == ChildOutcome::Kind::Exited && run.exit_code == 0 && !text.empty()) {
    // The label carries the effort as given in the settings, not the value that codex_effort
    // normalised.
    return AiReply{text, "ChatGPT Plus (" + m + " · " + std::string(effort) + ")"};
  }
  const std::string streams = repair_utf8(run.err) + "\n" + repair_utf8(run.out);
  // stdout comes last in the joined text, so its final non-blank line wins whenever stdout has any
  // text.
  return Error{"ChatGPT Plus (" + m + " / " + e + "): " + last_meaningful_line(streams)};
}

Result<AiReply> run_claude(std::string_view model, std::string_view effort, std::string_view system,
                           std::string_view user, std::chrono::milliseconds limit) {
  std::string m = trimmed(model);
  if (m.empty()) m = "haiku";
  auto tool = find_claude();
  if (!tool) return Error{"No se encontró Claude CLI en este equipo."};
  auto folder = private_folder("mirvale-cli-sandbox");
  if (!folder) return Error{"Error al ejecutar Claude CLI: " + folder.error()};
  ChildRequest req;
  req.program = *tool;
  // The empty string after --tools is an argument of its own. The system text plus an instruction
  // goes in --system-prompt, and the user text goes on standard input.
  req.args = {"-p", "--model", m, "--effort", std::string(claude_effort(effort)), "--output-format", "text",
              "--no-session-persistence", "--tools", "", "--system-prompt",
              std::string(system) +
                  "\n\nIMPORTANTE: No ejecutes comandos ni busques archivos. Responde directamente usando solo el "
                  "texto provisto."};
  req.working_folder = *folder;
  req.input = std::string(user);
  req.limit = limit;
  ChildOutcome run = run_child(req);
  switch (run.kind) {
    case ChildOutcome::Kind::StartFailed: return Error{"Error al ejecutar Claude CLI: " + run.error};
    case ChildOutcome::Kind::TimedOut:
      return Error{"Tiempo agotado (120 s) esperando respuesta de Claude (" + m + ")."};
    // A wait failure returns the runner's error text alone, with no prefix.
    case ChildOutcome::Kind::WaitFailed: return Error{run.error};
    default: break;
  }
  const std::string out = trimmed(repair_utf8(run.out));
  const std::string err = trimmed(repair_utf8(run.err));
  if (run.kind == ChildOutcome::Kind::Exited && run.exit_code == 0 && !out.empty()) {
    return AiReply{out, "Claude Pro CLI (" + m + " · " + std::string(effort) + ")"};
  }
  // The sign-in hint is checked only after the run failed or printed nothing.
  if (mentions_login(err, out)) {
    return Error{"Falta iniciar sesión en Claude. Pulsa 'Iniciar sesión en Claude' en Ajustes."};
  }
  // The detail prefers stderr and falls back to stdout only when stderr is empty.
  return Error{"Claude (" + m + "): " + cut(err.empty() ? out : err)};
}

Result<AiReply> run_agy(std::string_view model, std::string_view effort, std::string_view system,
                        std::string_view user, std::chrono::milliseconds limit) {
  // The model name is built before the tool lookup, so it appears in every later message.
  const std::string name = agy_model_name(model, effort);
  auto tool = find_agy();
  if (!tool) return Error{"No se encontró Antigravity CLI (agy) en este equipo."};
  auto folder = private_folder("mirvale-cli-sandbox");
  if (!folder) return Error{"Error ejecutando Antigravity CLI (agy): " + folder.error()};
  ChildRequest req;
  req.program = *tool;
  // The prompt carries outside text (headlines); as one argument of the vector, nothing re-reads it.
  req.args = {"--model", name, "--disable-slash-commands", "--output-format", "text", "-p",
              std::string(system) +
                  "\n\nIMPORTANTE: No ejecutes herramientas, no inspecciones archivos y no pidas confirmación. "
                  "Responde directamente usando solo el texto provisto.\n\n" +
                  std::string(user)};
  // No req.input is set; the whole prompt travels as the -p argument.
  req.working_folder = *folder;
  req.limit = limit;
  ChildOutcome run = run_child(req);
  switch (run.kind) {
    case ChildOutcome::Kind::StartFailed:
    // Start failures and wait failures share one prefix here.
    case ChildOutcome::Kind::WaitFailed: return Error{"Error ejecutando Antigravity CLI (agy): " + run.error};
    case ChildOutcome::Kind::TimedOut:
      return Error{"Tiempo agotado (120 s) esperando respuesta de Gemini (" + name + ")."};
    default: break;
  }
  const std::string out = trimmed(repair_utf8(run.out));
  const std::string err = trimmed(repair_utf8(run.err));
  if (run.kind == ChildOutcome::Kind::Exited && run.exit_code == 0 && !out.empty()) {
    return AiReply{out, "Gemini / Antigravity (" + name + ")"};
  }
  return Error{"Gemini (" + name + "): " + cut(err.empty() ? out : err)};
}

}  // namespace

Result<AiReply> call_cli_provider(std::string_view provider, std::string_view model, std::string_view effort,
                                  std::string_view system, std::string_view user, std::chrono::milliseconds limit) {
  // Both chatgpt ids reach codex. Any id outside these four gives the unrecognised-provider error.
  if (provider == "chatgpt-plus" || provider == "chatgpt_cli") return run_codex(model, effort, system, user, limit);
  if (provider == "claude-cli") return run_claude(model, effort, system, user, limit);
  if (provider == "gemini-cli") return run_agy(model, effort, system, user, limit);
  return Error{"Proveedor de IA no reconocido: " + std::string(provider)};
}

Result<AiReply> call_cli_provider(std::string_view provider, std::string_view model, std::string_view effort,
                                  std::string_view system, std::string_view user) {
  // The overload without a limit uses kToolLimit; this is the one call_ai calls.
  return call_cli_provider(provider, model, effort, system, user, kToolLimit);
}

}  // namespace zelvra

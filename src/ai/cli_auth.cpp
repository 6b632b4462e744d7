/*
 * Turns a tool name into a sign-in shell script and opens it in a terminal. tool_of maps both the
 * short tool names and the provider ids to a Tool. auth_script then picks a builder from that Tool
 * and the located path; every builder starts from opening and ends with kStayOpen. script_text
 * joins the lines. connect_cli_tool chains it all: it locates the tool, builds the script, writes
 * it as a private file with mode 0700 and opens it in a terminal. It returns the builder's message
 * without waiting for the script to finish.
 */
#include "ai/cli_auth.h"

#include "ai/cli_finders.h"
#include "platform/folders.h"
#include "platform/terminal.h"

namespace zelvra {

namespace {

namespace fs = std::filesystem;

enum class Tool { Codex, Claude, Agy, Unknown };

// Both spellings of each tool map to one Tool, so the tool names and the provider ids share the
// same scripts.
Tool tool_of(std::string_view tool) {
  if (tool == "codex" || tool == "chatgpt-plus") return Tool::Codex;
  if (tool == "claude" || tool == "claude-cli") return Tool::Claude;
  if (tool == "gemini" || tool == "gemini-cli") return Tool::Agy;
  return Tool::Unknown;
}

// Every user-visible text goes through sh_quote, so it reaches echo as a single argument.
std::string say(std::string_view text) { return "echo " + sh_quote(text); }
std::string say_coloured(std::string_view colour, std::string_view text) {
  // The text is printf's argument for %s rather than part of the format, so a % in it prints as
  // written. colour is one of the numeric constants below.
  return "printf '\\033[" + std::string(colour) + "m%s\\033[0m\\n' " + sh_quote(text);
}
constexpr std::string_view kCyan = "36";
constexpr std::string_view kGrey = "37";
constexpr std::string_view kGreen = "32";

std::vector<std::string> opening(std::string_view title) {
  // The shebang must stay the first line. The second line sets the terminal window's title with an
  // escape sequence.
  return {"#!/bin/sh", "printf '\\033]0;%s\\007' " + sh_quote(title)};
}

// Leaves the window open once the script ends, as a terminal the user closes.
const std::string kStayOpen = "exec \"${SHELL:-/bin/sh}\"";
// Printed in green as the step before kStayOpen in every script except the one from agy_login.
const std::string kDone = "Listo. Cierra esta ventana y pulsa Probar conexión en Zelvra.";

AuthScript codex_login(const fs::path& tool) {
  const std::string title = "Iniciar sesión en ChatGPT Plus — Zelvra";
  auto lines = opening(title);
  lines.insert(lines.end(), {say_coloured(kCyan, "=== Inicio de sesión en ChatGPT Plus / Codex ==="),
                             say_coloured(kGrey, "Se abrirá tu navegador para autenticar tu cuenta de ChatGPT."),
                             say(""), sh_quote(tool.string()) + " login", say(""), say_coloured(kGreen, kDone),
                             kStayOpen});
  // The file name becomes the script's name inside the shared folder, so each builder uses a name
  // of its own.
  return {"login-codex.sh", title, lines,
          "Se abrió la terminal para iniciar sesión en ChatGPT Plus / Codex. Completa el acceso en el navegador y "
          "pulsa Probar conexión."};
}

// Used when the codex tool is missing. npm installs it under user_npm_prefix, and login then runs
// from prefix/bin/codex, which is the first place find_codex checks later.
AuthScript codex_install() {
  const std::string title = "Instalar y conectar ChatGPT CLI — Zelvra";
  const fs::path prefix = user_npm_prefix();
  auto lines = opening(title);
  lines.insert(lines.end(), {say_coloured(kCyan, "=== Instalando OpenAI Codex CLI (@openai/codex) ==="),
                             "npm install -g --prefix " + sh_quote(prefix.string()) + " @openai/codex",
                             say_coloured(kCyan, "=== Iniciando sesión en ChatGPT ==="),
                             sh_quote((prefix / "bin" / "codex").string()) + " login", say_coloured(kGreen, kDone),
                             kStayOpen});
  return {"install-codex.sh", title, lines,
          "Se abrió la terminal para instalar @openai/codex e iniciar sesión con tu cuenta de ChatGPT."};
}

AuthScript claude_login(const fs::path& tool) {
  const std::string title = "Iniciar sesión en Claude Pro — Zelvra";
  auto lines = opening(title);
  lines.insert(lines.end(), {say_coloured(kCyan, "=== Inicio de sesión en Claude Pro / Max ==="),
                             say_coloured(kGrey, "Se abrirá tu navegador para autorizar tu cuenta."), say(""),
                             sh_quote(tool.string()) + " auth login --claudeai", say(""), say_coloured(kGreen, kDone),
                             kStayOpen});
  return {"login-claude.sh", title, lines,
          "Se abrió la terminal para iniciar sesión en Claude Pro/Max. Completa el acceso y pulsa Probar conexión."};
}

// Unlike the others, this script only starts the tool, with no login argument.
AuthScript agy_login(const fs::path& tool) {
  const std::string title = "Iniciar sesión en Google / Antigravity — Zelvra";
  auto lines = opening(title);
  lines.insert(lines.end(),
               {say_coloured(kCyan, "=== Google / Antigravity CLI (agy) ==="),
                say_coloured(kGrey,
                             "Si ya usas Antigravity en este PC, ya estás conectado. Cierra esta ventana y pulsa Probar "
                             "conexión."),
                say(""), sh_quote(tool.string()), kStayOpen});
  return {"login-gemini.sh", title, lines,
          "Se abrió Antigravity CLI (agy). Si ya usas Antigravity en este PC, puedes pulsar Probar conexión "
          "directamente."};
}

// Unknown gives no path. connect_cli_tool rejects Unknown before it calls this.
std::optional<fs::path> locate(Tool t) {
  switch (t) {
    case Tool::Codex: return find_codex();
    case Tool::Claude: return find_claude();
    case Tool::Agy: return find_agy();
    case Tool::Unknown: break;
  }
  return std::nullopt;
}

}  // namespace

Result<AuthScript> auth_script(std::string_view tool, const std::optional<fs::path>& location) {
  switch (tool_of(tool)) {
    // A missing codex tool gets the install script instead of an error. The other two tools fail
    // when no location is given.
    case Tool::Codex: return location ? codex_login(*location) : codex_install();
    case Tool::Claude:
      if (!location) return Error{"No se encontró Claude CLI (claude) en el equipo."};
      return claude_login(*location);
    case Tool::Agy:
      if (!location) return Error{"No se encontró Antigravity CLI (agy) en el equipo."};
      return agy_login(*location);
    case Tool::Unknown: break;
  }
  // Reached for any unmatched name, for example "none".
  return Error{"Proveedor no usa login CLI: " + std::string(tool)};
}

std::string script_text(const AuthScript& script) {
  std::string text;
  for (const auto& line : script.lines) {
    text += line;
    text += '\n';
  }
  return text;
}

Result<std::string> connect_cli_tool(std::string_view tool) {
  const Tool t = tool_of(tool);
  if (t == Tool::Unknown) return Error{"Proveedor no usa login CLI: " + std::string(tool)};
  auto script = auth_script(tool, locate(t));
  if (!script) return Error{script.error()};
  // The order matters: the folder is made private first, and only then is the script written into
  // it with mode 0700, so the terminal can run it.
  const fs::path folder = temp_dir() / "mirvale-cli-auth";
  const fs::path file = folder / script->file_name;
  Status written = ensure_private_dir(folder);
  if (written) written = write_private_file(file, script_text(*script), 0700);
  if (!written) return Error{"Error creando script de conexión: " + written.error()};
  // On failure the written script stays in the folder; nothing here removes it.
  if (Status opened = open_in_terminal(script->title, file); !opened) {
    return Error{"No se pudo abrir la terminal: " + opened.error()};
  }
  // Success means only that the terminal opened. The sign-in itself is not awaited or checked
  // here.
  return script->message;
}

}  // namespace zelvra

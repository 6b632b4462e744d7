/*
 * Tests for the code that runs the local AI command-line tools as child processes, finds them,
 * reports their status and opens sign-in or install scripts in a terminal. Fixture tests call tool
 * or tool_at to install fake tools as shell scripts in the CliWorld world; tool puts them in bin,
 * which the finders reach through PATH. They then call the real entry points and check what the
 * fakes wrote under root: arguments, standard input and working folder. The plain TEST cases check
 * pure helpers without the fixture: model-name suffixes, choosing a terminal and the text of
 * sign-in scripts.
 */
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "ai/cli_auth.h"
#include "ai/cli_finders.h"
#include "ai/cli_fixture.h"
#include "ai/cli_providers.h"
#include "ai/cli_status.h"
#include "commands/cli_commands.h"
#include "platform/path_scan.h"
#include "platform/terminal.h"

namespace zelvra {
namespace {

using testing::CliWorld;
using testing::read_file;
using testing::write_file;
using namespace std::chrono_literals;

// A fake tool that keeps its arguments (one per line, NUL-safe enough for these texts) and its
// standard input beside it, then runs `then`.
std::string recording(const std::filesystem::path& dir, const std::string& then) {
  // Each argument is followed by the byte \036 rather than a newline, so arguments that hold
  // newlines (the prompts do) and empty arguments still split back exactly in recorded_args.
  const std::string args = (dir / "args").string();
  const std::string in = (dir / "stdin").string();
  // Standard input is drained before `then` runs, and `then` still sees the original "$@", so a
  // fake can reach a given argument with shift.
  return "for a in \"$@\"; do printf '%s\\036' \"$a\"; done > '" + args + "'\ncat > '" + in + "'\npwd > '" +
         (dir / "cwd").string() + "'\n" + then;
}

// Splits the recorded file on \036. Every argument written by recording ends in one, so nothing is
// left in cur at the end. Two separators in a row give an empty string, which the claude test
// needs for the value after --tools.
std::vector<std::string> recorded_args(const std::filesystem::path& dir) {
  std::vector<std::string> args;
  std::string all = read_file(dir / "args"), cur;
  for (char c : all) {
    if (c == '\036') {
      args.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return args;
}

// An empty subclass, so TEST_F groups these tests as CliTools while reusing CliWorld's setup and
// teardown.
class CliTools : public CliWorld {};

TEST_F(CliTools, CodexGetsItsArgumentsAndPromptAndAnswersFromTheOutputFile) {
  // shift 10 skips the ten fixed options, so $1 is the path given after -o. The fake writes a
  // padded answer there and prints noise on standard output. The expected text shows the reply is
  // read from that file and trimmed, not taken from standard output.
  tool("codex", recording(root.path(), "shift 10; printf '  respuesta del modelo \\n' > \"$1\"; echo ruido"));
  // With an empty model the label shows gpt-6-luna. The label keeps the requested effort
  // "extreme", while the command line below carries model_reasoning_effort=low.
  auto r = call_cli_provider("chatgpt-plus", "", "extreme", "SISTEMA", "USUARIO");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->text, "respuesta del modelo");
  EXPECT_EQ(r->proveedor, "ChatGPT Plus (gpt-6-luna · extreme)");
  auto args = recorded_args(root.path());
  // Twelve arguments: ten fixed options, the output file, and "-", the last argument passed.
  ASSERT_EQ(args.size(), 12u);
  const auto sandbox = tmp / "mirvale-codex-sandbox";
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 10),
            (std::vector<std::string>{"exec", "-m", "gpt-6-luna", "-c", "model_reasoning_effort=low", "--ephemeral",
                                      "--skip-git-repo-check", "-s", "read-only", "-o"}));
  // The output file is created inside the private sandbox folder, with a name that starts with
  // "out-".
  EXPECT_TRUE(args[10].starts_with((sandbox / "out-").string())) << args[10];
  EXPECT_EQ(args[11], "-");
  EXPECT_FALSE(std::filesystem::exists(args[10]));  // read, then deleted
  // The prompt reaches codex on standard input: the system text, an instruction not to run
  // commands, then the user text, with blank lines between the parts.
  EXPECT_EQ(read_file(root.path() / "stdin"),
            "SISTEMA\n\nIMPORTANTE: No ejecutes comandos ni inspecciones archivos. Responde directamente usando solo "
            "el texto provisto.\n\nUSUARIO");
  // The tool runs with the sandbox folder as its working folder. The comparison uses the canonical
  // path, because pwd reports the resolved folder, which may be spelled differently from tmp /
  // name.
  EXPECT_EQ(read_file(root.path() / "cwd"), std::filesystem::canonical(sandbox).string() + "\n");
  // The sandbox folder is readable and writable only by its owner.
  EXPECT_EQ(testing::file_mode(sandbox), 0700u);
}

TEST_F(CliTools, ClaudeKeepsTheEmptyToolsArgumentAndReadsTheUserTextFromInput) {
  tool("claude", recording(root.path(), "echo '  hola  '"));
  auto r = call_cli_provider("claude-cli", "opus", "xhigh", "SIS", "USR");
  ASSERT_TRUE(r) << r.error();
  // The printed "  hola  " comes back trimmed on both sides.
  EXPECT_EQ(r->text, "hola");
  EXPECT_EQ(r->proveedor, "Claude Pro CLI (opus · xhigh)");
  // Here the system text travels as the --system-prompt argument, with its own wording of the
  // no-commands rule. The effort on the command line is low although the label shows xhigh.
  EXPECT_EQ(recorded_args(root.path()),
            (std::vector<std::string>{"-p", "--model", "opus", "--effort", "low", "--output-format", "text",
                                      "--no-session-persistence", "--tools", "", "--system-prompt",
                                      "SIS\n\nIMPORTANTE: No ejecutes comandos ni busques archivos. Responde "
                                      "directamente usando solo el texto provisto."}));
  // Only the user text is sent on standard input.
  EXPECT_EQ(read_file(root.path() / "stdin"), "USR");
}

TEST_F(CliTools, AntigravityGetsThePromptAsOneUntouchedArgument) {
  tool("agy", recording(root.path(), "echo listo"));
  // Quotes, a newline, command substitution, backticks and shell operators. If any shell
  // interpreted the prompt on the way, it would not arrive byte for byte in one argument.
  const std::string hostile = "titular \"con comillas\" y 'apóstrofos'\n$(rm -rf ~) `id` ; & |";
  auto r = call_cli_provider("gemini-cli", "gemini-4-hydrogen", "xhigh", "SIS", hostile);
  ASSERT_TRUE(r) << r.error();
  // For agy the effort becomes part of the model name, as agy_model_name builds it.
  EXPECT_EQ(r->proveedor, "Gemini / Antigravity (gemini-4-hydrogen-xhigh)");
  auto args = recorded_args(root.path());
  // Six options come before the prompt, which is the seventh and last argument.
  ASSERT_EQ(args.size(), 7u);
  // The system text, the agy wording of the rule, a blank line, then the hostile user text
  // unchanged.
  EXPECT_EQ(args[6],
            "SIS\n\nIMPORTANTE: No ejecutes herramientas, no inspecciones archivos y no pidas confirmación. Responde "
            "directamente usando solo el texto provisto.\n\n" + hostile);
  EXPECT_EQ(read_file(root.path() / "stdin"), "");  // the null device
}

// name is the file the fake tool is installed as, provider is the id passed to call_cli_provider,
// body is the script run after input is drained, and expected is the exact error text.
struct FailureCase {
  const char* name;
  const char* provider;
  std::string body;
  std::string expected;
};

TEST_F(CliTools, FailuresAnswerTheirTexts) {
  // 300 characters, longer than the 240 kept from a failure's output.
  const std::string long_line(300, 'x');
  // With empty model and effort the labels show gpt-6-luna / low, haiku and
  // gemini-4-hydrogen-medium. A clean exit with no answer gives "Error desconocido". Otherwise the
  // last non-blank output line is quoted with its trailing spaces, from standard output when
  // nothing is on standard error. A login request maps to a sign-in hint. A process killed by a
  // signal leaves an empty detail.
  const std::vector<FailureCase> cases = {
      {"codex", "chatgpt-plus", "exit 0", "ChatGPT Plus (gpt-6-luna / low): Error desconocido"},
      {"codex", "chatgpt-plus", "echo 'primera' >&2; echo 'última línea útil  '; echo '   '; exit 2",
       "ChatGPT Plus (gpt-6-luna / low): última línea útil  "},
      {"claude", "claude-cli", "echo 'Please run /LOGIN first' >&2; exit 1",
       "Falta iniciar sesión en Claude. Pulsa 'Iniciar sesión en Claude' en Ajustes."},
      {"claude", "claude-cli", "echo 'salida corta'; exit 1", "Claude (haiku): salida corta"},
      {"claude", "claude-cli", "echo " + long_line + " >&2; exit 1", "Claude (haiku): " + long_line.substr(0, 240)},
      {"agy", "gemini-cli", "echo 'cuota agotada' >&2; exit 1", "Gemini (gemini-4-hydrogen-medium): cuota agotada"},
      {"agy", "gemini-cli", "kill -KILL $$", "Gemini (gemini-4-hydrogen-medium): "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // Draining input first lets the prompt write finish before the script fails, so the failure
    // under test is the only one.
    tool(c.name, "cat >/dev/null\n" + c.body);
    auto r = call_cli_provider(c.provider, "", "", "s", "u");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.expected);
  }
}

TEST_F(CliTools, MissingToolsAndTimeLimits) {
  // Without any fake tools installed, each provider answers with its own not-found text.
  EXPECT_EQ(call_cli_provider("claude-cli", "", "low", "s", "u").error(), "No se encontró Claude CLI en este equipo.");
  EXPECT_EQ(call_cli_provider("gemini-cli", "", "low", "s", "u").error(),
            "No se encontró Antigravity CLI (agy) en este equipo.");
  // "chatgpt_cli" gets the codex not-found message, like "chatgpt-plus".
  EXPECT_EQ(call_cli_provider("chatgpt_cli", "", "low", "s", "u").error(),
            "No se encontró Codex/ChatGPT Plus en este equipo. Instala OpenAI Codex o usa otra opción en Ajustes.");
  // exec replaces the shell with sleep, so the process the time limit stops is the sleeper itself.
  tool("codex", "exec sleep 30");
  tool("claude", "exec sleep 30");
  // The limit passed is 300 ms, yet the message names 120 s. The codex message quotes the model
  // and effort as given.
  EXPECT_EQ(call_cli_provider("chatgpt-plus", "m1", "high", "s", "u", 300ms).error(),
            "Tiempo de espera agotado (120 s) esperando respuesta de m1 (high).");
  EXPECT_EQ(call_cli_provider("claude-cli", "", "", "s", "u", 300ms).error(),
            "Tiempo agotado (120 s) esperando respuesta de Claude (haiku).");
}

TEST_F(CliTools, AWorkingFolderPreparedBySomeoneElseIsRefused) {
  tool("claude", "echo hola");
  std::filesystem::create_directories(root / "elsewhere");
  // A link planted where the claude sandbox folder would be, pointing at a folder the test made
  // elsewhere. The call must fail with a run error instead of working inside it.
  std::filesystem::create_directory_symlink(root / "elsewhere", tmp / "mirvale-cli-sandbox");
  auto r = call_cli_provider("claude-cli", "", "", "s", "u");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Error al ejecutar Claude CLI: ")) << r.error();
}

TEST(AgyModelName, SuffixRules) {
  struct Case {
    const char* model;
    const char* effort;
    const char* expected;
  };
  // An empty model becomes gemini-4-hydrogen. The 4-series names take the effort as given.
  // gemini-3-pro turns xhigh into high, and "minimal" or "Low" (effort is case-sensitive) into
  // medium. A name already ending in an effort, in any case, is kept, as are names outside these
  // patterns. Blanks around the model are trimmed.
  for (const Case& c : std::vector<Case>{{"", "low", "gemini-4-hydrogen-low"},
                                         {"gemini-4-hydrogen", "xhigh", "gemini-4-hydrogen-xhigh"},
                                         {"gemini-4-neon-lite", "xhigh", "gemini-4-neon-lite-xhigh"},
                                         {"gemini-3-pro", "xhigh", "gemini-3-pro-high"},
                                         {"Gemini-3-Pro-HIGH", "low", "Gemini-3-Pro-HIGH"},
                                         {"gemini-pro-orchestrator-2", "low", "gemini-pro-orchestrator-2"},
                                         {"gemini-3-pro", "minimal", "gemini-3-pro-medium"},
                                         {"gemini-3-pro", "Low", "gemini-3-pro-medium"},
                                         {"  gemini-3-pro  ", "high", "gemini-3-pro-high"}}) {
    EXPECT_EQ(agy_model_name(c.model, c.effort), c.expected) << c.model << " / " << c.effort;
  }
}

TEST_F(CliTools, FindersPreferUserInstallPlacesThenPath) {
  // Nothing is installed yet, so nothing is found.
  EXPECT_FALSE(find_codex());
  tool("codex", "true");
  EXPECT_EQ(find_codex(), bin / "codex");
  // Editor extensions: highest name first (a plain text comparison), before PATH.
  auto ext = home / ".vscode" / "extensions";
#if defined(__aarch64__)
  const std::string platform = "linux-aarch64";
#else
  const std::string platform = "linux-x86_64";
#endif
  // Folder names are compared as plain text, so "openai.chatgpt-0.9" sorts above
  // "openai.chatgpt-0.10" and is chosen.
  tool_at(ext / "openai.chatgpt-0.9" / "bin" / platform / "codex", "true");
  tool_at(ext / "openai.chatgpt-0.10" / "bin" / platform / "codex", "true");
  // An empty executable under an upper-case folder name. The result below shows it is not picked.
  write_file(ext / "OpenAI.chatgpt-9.9" / "bin" / platform / "codex", "", 0755);
  EXPECT_EQ(find_codex(), ext / "openai.chatgpt-0.9" / "bin" / platform / "codex");
  // A tool in ~/.local/bin wins over both the extensions and PATH.
  tool_at(home / ".local" / "bin" / "codex", "true");
  EXPECT_EQ(find_codex(), home / ".local" / "bin" / "codex");

  // A folder or a file we may not run is not a tool.
  std::filesystem::create_directories(home / ".local" / "bin" / "claude");
  // Mode 0644 is not executable, and the ~/.local/bin/claude folder is not a tool either, so
  // claude is not found at all.
  write_file(bin / "claude", "#!/bin/sh\n", 0644);
  EXPECT_FALSE(find_claude());
  tool_at(root / "bin2" / "claude", "true");
  // The empty entry between "::" must not stop the PATH scan from reaching bin2.
  std::string more = bin.string() + "::" + (root / "bin2").string();
  zelvra::test::ScopedEnv path("PATH", more.c_str());
  EXPECT_EQ(find_claude(), root / "bin2" / "claude");
  // A name containing a slash is not looked up on PATH.
  EXPECT_FALSE(find_on_path("sub/claude"));
}

TEST_F(CliTools, StatusFollowsEachToolsRule) {
  auto status = check_cli_tools();
  // With nothing installed, all three tools are reported in a fixed order with a null path.
  // npm_available follows whatever find_on_path sees for npm.
  EXPECT_EQ(cli_status_json(status),
            R"j({"tools":[{"id":"chatgpt-plus","nombre":"ChatGPT Plus / Codex","installed":false,"path":null,"logged_in":false},)j"
            R"j({"id":"claude-cli","nombre":"Claude Pro / Max CLI","installed":false,"path":null,"logged_in":false},)j"
            R"j({"id":"gemini-cli","nombre":"Gemini / Antigravity (agy)","installed":false,"path":null,"logged_in":false}],)j"
            R"j("npm_available":)j" + std::string(find_on_path("npm") ? "true" : "false") + "}");

  // Sign-in is judged per tool: a codex auth file or a ~/.claude.json counts even when the tool is
  // absent, and an installed agy counts as signed in.
  write_file(home / ".codex" / "auth.json", "{}");  // a leftover sign-in without the tool
  write_file(home / ".claude.json", "{}");          // counts even without the tool
  tool("agy", "true");
  status = check_cli_tools();
  EXPECT_FALSE(status.tools[0].installed);
  EXPECT_TRUE(status.tools[0].logged_in);
  EXPECT_FALSE(status.tools[1].installed);
  EXPECT_TRUE(status.tools[1].logged_in);
  EXPECT_TRUE(status.tools[2].installed);
  EXPECT_TRUE(status.tools[2].logged_in);
  EXPECT_EQ(status.tools[2].path, (bin / "agy").string());

  std::filesystem::remove(home / ".codex" / "auth.json");
  // Once the sign-in file is gone, an installed codex alone still counts as signed in.
  tool("codex", "true");  // installed counts as signed in
  EXPECT_TRUE(check_cli_tools().tools[0].logged_in);
}

TEST(Terminal, ChosenInTheDocumentedOrderWithItsOwnArguments) {
  struct Case {
    std::vector<std::string> installed;
    std::vector<std::string> expected;
  };
  // konsole is preferred to xterm, x-terminal-emulator to gnome-terminal, gnome-terminal and
  // xfce4-terminal to xterm. Each terminal gets its own title flag and its own way of taking the
  // command.
  const std::vector<Case> cases = {
      {{"xterm", "konsole"}, {"konsole", "-p", "tabtitle=T", "-e", "/bin/sh", "/s.sh"}},
      {{"xterm", "gnome-terminal", "x-terminal-emulator"}, {"x-terminal-emulator", "-T", "T", "-e", "/bin/sh", "/s.sh"}},
      {{"xterm", "gnome-terminal"}, {"gnome-terminal", "--title=T", "--", "/bin/sh", "/s.sh"}},
      {{"xterm", "xfce4-terminal"}, {"xfce4-terminal", "-T", "T", "-x", "/bin/sh", "/s.sh"}},
      {{"xterm"}, {"xterm", "-T", "T", "-e", "/bin/sh", "/s.sh"}},
  };
  for (const auto& c : cases) {
    // The lookup stands in for the PATH search: installed names map to themselves as paths,
    // anything else to no result.
    auto cmd = terminal_command("T", "/s.sh", [&](std::string_view name) -> std::optional<std::filesystem::path> {
      for (const auto& i : c.installed) {
        if (i == name) return std::filesystem::path(i);
      }
      return std::nullopt;
    });
    ASSERT_TRUE(cmd);
    std::vector<std::string> got{cmd->program.string()};
    got.insert(got.end(), cmd->args.begin(), cmd->args.end());
    EXPECT_EQ(got, c.expected);
  }
  // With no terminal available, no command is built.
  EXPECT_FALSE(terminal_command("T", "/s.sh", [](std::string_view) { return std::nullopt; }));
}

TEST(AuthScripts, PathsAreSingleQuotedWhateverTheyHold) {
  auto script = auth_script("claude", std::filesystem::path("/home/O'Brien/mis herramientas/claude"));
  ASSERT_TRUE(script);
  EXPECT_EQ(script->file_name, "login-claude.sh");
  const std::string text = script_text(*script);
  // The path is single-quoted, and its own quote is written as '\'' (close, escaped quote,
  // reopen), so the space and the apostrophe survive the shell.
  EXPECT_NE(text.find("\n'/home/O'\\''Brien/mis herramientas/claude' auth login --claudeai\n"), std::string::npos)
      << text;
  // The script has a shell line, Unix line endings only, and a final newline.
  EXPECT_TRUE(text.starts_with("#!/bin/sh\n"));
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.back(), '\n');

  // With no tool path, "claude-cli" and "gemini" are accepted ids but answer not-found.
  EXPECT_EQ(auth_script("claude-cli", std::nullopt).error(), "No se encontró Claude CLI (claude) en el equipo.");
  EXPECT_EQ(auth_script("gemini", std::nullopt).error(), "No se encontró Antigravity CLI (agy) en el equipo.");
  // Ids are matched exactly: case and leading blanks are not forgiven.
  for (const char* bad : {"chatgpt_cli", "Codex", " codex"}) {
    EXPECT_EQ(auth_script(bad, std::nullopt).error(), std::string("Proveedor no usa login CLI: ") + bad);
  }
}

TEST_F(CliTools, ConnectWritesThePrivateScriptAndOpensItInATerminal) {
  // No Codex: the install script, into the per-user npm prefix.
  // The terminal is not waited for: it writes its arguments aside and renames them into place, so
  // the file is never seen half written.
  const std::string part = (root / "args.part").string();
  tool("x-terminal-emulator", "for a in \"$@\"; do printf '%s\\036' \"$a\"; done > '" + part + "' && mv '" + part +
                                  "' '" + (root / "args").string() + "'");
  auto message = connect_cli_tool("codex");
  ASSERT_TRUE(message) << message.error();
  EXPECT_EQ(*message, "Se abrió la terminal para instalar @openai/codex e iniciar sesión con tu cuenta de ChatGPT.");
  const auto script = tmp / "mirvale-cli-auth" / "install-codex.sh";
  // Both the script and its folder are private to the owner.
  EXPECT_EQ(testing::file_mode(script), 0700u);
  EXPECT_EQ(testing::file_mode(tmp / "mirvale-cli-auth"), 0700u);
  const std::string text = read_file(script);
  EXPECT_NE(text.find("npm install -g --prefix '" + (home / ".local").string() + "' @openai/codex\n"),
            std::string::npos);
  // The terminal is not waited for, so this polls for up to 200 × 10 ms = 2 s.
  for (int i = 0; i < 200 && !std::filesystem::exists(root / "args"); ++i) std::this_thread::sleep_for(10ms);
  // x-terminal-emulator is the only terminal installed, so the -T title and -e /bin/sh form is
  // used.
  EXPECT_EQ(recorded_args(root.path()),
            (std::vector<std::string>{"-T", "Instalar y conectar ChatGPT CLI — Zelvra", "-e", "/bin/sh",
                                      script.string()}));

  // A link planted where the script goes is never followed.
  write_file(root / "victim", "intact");
  // The link sits exactly where connect would write login-gemini.sh. The expected error and the
  // untouched victim show it was refused, not written through.
  std::filesystem::create_symlink(root / "victim", tmp / "mirvale-cli-auth" / "login-gemini.sh");
  tool("agy", "true");
  auto refused = connect_cli_tool("gemini-cli");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("Error creando script de conexión: ")) << refused.error();
  EXPECT_EQ(read_file(root / "victim"), "intact");
}

TEST_F(CliTools, ConnectWithoutATerminalSaysSo) {
  tool("claude", "true");
  // PATH now holds only bin with the fake claude, so no terminal can be found.
  zelvra::test::ScopedEnv path("PATH", bin.c_str());
  auto r = connect_cli_tool("claude");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No se pudo abrir la terminal: no se encontró ninguna terminal instalada");
}

}  // namespace
}  // namespace zelvra

// Start-up to the first story: how long after the program is started its main window has painted
// a story card, beside a bare WebKitGTK window of the same build that loads a static page with one
// card (the least any WebKitGTK window can take on this machine).
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" ./build/bench_startup [rounds] [--rendering auto|gpu|cpu] [--tour]
//   ./build/bench_startup --seed DIR      (only seeds the data folder DIR, to look at by hand)
//
// --rendering chooses how the program's windows draw (shell.h; the bare window always takes the
// engine's default). --tour goes on after the first card: the program's window visits every route
// through its own links (the front page, all stories, one story, blindspots, sources, one outlet,
// search, settings, guide, methodology), scrolling each page to its end and back (at most 16 frames each way),
// and reports the time the tour took. Every program round also reports the page process's memory
// (resident, and its peak) after the first card and after the tour.
//
// The benchmark seeds a database in a temporary data folder (the built-in outlets, 2,800 recent
// articles clustered into stories, a sync a minute old, so that no start-up sync begins and nothing
// is fetched), then starts itself again, alternately as the bare window and as the program (the
// same composition as the program's entry, with the embedded pages), each time in a new process.
// A script injected at document start reports when a story card is in the document and a frame
// with it has been painted; the time counts from just before the process is started. The program's
// rounds also report where the time went: set-up, main window built, document parsed, snapshot
// asked and answered, first card in the document. One warm-up round of each kind is left out of the figures.
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "clustering/cluster_stories.h"
#include "storage/app_state.h"
#include "storage/db.h"
#include "commands/dispatcher.h"
#include "main/setup.h"
#include "storage/storage_read.h"
#include "storage/storage_write.h"
#include "platform/reply.h"
#include "shell/app_config.h"
#include "shell/shell.h"

extern char** environ;

namespace zelvra {
namespace {

namespace fs = std::filesystem;

constexpr size_t kArticles = 2800;
constexpr unsigned kChildLimitSeconds = 60;

int64_t monotonic_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A child's report: one line "mark NAME NANOSECONDS" per moment, on its standard output.
void mark(std::string_view name) {
  std::printf("mark %.*s %lld\n", static_cast<int>(name.size()), name.data(),
              static_cast<long long>(monotonic_ns()));
  std::fflush(stdout);
}

// Injected at document start: reports the parsed document and the first painted frame that holds
// a story card (the callback of a timer set in the frame's animation callback runs after that
// frame has been painted).
constexpr const char* kPaintProbe = R"JS(
(() => {
  const post = (m) => window.webkit.messageHandlers.benchmark.postMessage(m);
  document.addEventListener('DOMContentLoaded', () => post('dom'));
  const look = () => {
    if (!document.querySelector('.story-card')) return;
    observer.disconnect();
    post('card_in_document');
    requestAnimationFrame(() => setTimeout(() => post('card'), 0));
  };
  const observer = new MutationObserver(look);
  observer.observe(document, { childList: true, subtree: true });
})();
)JS";

// The tour, run by the program's page after its first card: each route through the page's own
// links, each page scrolled to its end and back.
constexpr const char* kTour = R"JS(
(async () => {
  const post = (m) => window.webkit.messageHandlers.benchmark.postMessage(m);
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const until = async (test) => {
    for (let i = 0; i < 3000 && !test(); i++) await new Promise((r) => setTimeout(r, 5));
  };
  const scroll = async () => {
    const end = document.documentElement.scrollHeight - innerHeight;
    const step = Math.max(400, Math.ceil(end / 15));
    for (let y = 0; y <= end; y += step) { scrollTo(0, y); await frame(); }
    for (let y = end; y >= 0; y -= step) { scrollTo(0, y); await frame(); }
    scrollTo(0, 0);
    await frame();
  };
  const visit = async (selector, path) => {
    const link = document.querySelector(selector);
    if (!link) { post('tour_failed'); return false; }
    link.click();
    await until(() => location.pathname === path && document.querySelector('main'));
    await frame();
    await frame();
    await scroll();
    return true;
  };
  post('tour_start');
  await scroll();
  post('tour_scrolled_front');
  const steps = [
    ['a[href="/historias/"]', '/historias/'],
    ['.story-card a[href^="/historia/"]', '/historia/'],
    ['a[href="/punto-ciego/"]', '/punto-ciego/'],
    ['a[href="/fuentes/"]', '/fuentes/'],
    ['a[href^="/fuente/?slug="]', '/fuente/'],
    ['a[href="/buscar/"]', '/buscar/'],
    ['a[href="/ajustes/"]', '/ajustes/'],
    ['a[href="/guia/"]', '/guia/'],
    ['a[href="/metodologia/"]', '/metodologia/'],
    ['a[href="/"]', '/'],
  ];
  for (const [selector, path] of steps) {
    if (!(await visit(selector, path))) return;
    post('tour_' + path.replaceAll('/', '') || 'tour_front');
  }
  post('tour');
})();
)JS";

bool g_tour = false;
WebKitWebView* g_program_view = nullptr;

// The resident memory and its peak (kB) of this process's page processes, summed.
std::pair<long, long> page_process_memory() {
  long rss = 0;
  long peak = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    std::ifstream status(entry.path() / "status");
    std::string line;
    bool page_process = false;
    bool ours = false;
    long vm_rss = 0;
    long vm_hwm = 0;
    while (std::getline(status, line)) {
      if (line.starts_with("Name:")) page_process = line.find("WebKitWebProces") != std::string::npos;
      if (line.starts_with("PPid:")) ours = std::stol(line.substr(5)) == getpid();
      if (line.starts_with("VmRSS:")) vm_rss = std::stol(line.substr(6));
      if (line.starts_with("VmHWM:")) vm_hwm = std::stol(line.substr(6));
    }
    if (page_process && ours) {
      rss += vm_rss;
      peak += vm_hwm;
    }
  }
  return {rss, peak};
}

void stat(std::string_view name, long value) {
  std::printf("stat %.*s %ld\n", static_cast<int>(name.size()), name.data(), value);
  std::fflush(stdout);
}

void report_memory(std::string_view when) {
  const auto [rss, peak] = page_process_memory();
  stat(std::string("web_rss_kb_") + std::string(when), rss);
  stat(std::string("web_peak_kb_") + std::string(when), peak);
}

void on_probe_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* text = jsc_value_to_string(value);
  const std::string name = text ? text : "";
  g_free(text);
  mark(name);
  if (name == "card") {
    if (!g_program_view) std::_Exit(0);
    report_memory("card");
    if (!g_tour) std::_Exit(0);
    webkit_web_view_evaluate_javascript(g_program_view, kTour, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  if (name == "tour") {
    report_memory("tour");
    std::_Exit(0);
  }
  if (name == "tour_failed") std::_Exit(3);
}

// Ends a child that has painted no card after its time limit.
void limit_child() {
  g_timeout_add_seconds(
      kChildLimitSeconds, [](gpointer) -> gboolean { std::_Exit(2); }, nullptr);
}

void install_probe(WebKitUserContentManager* manager) {
  WebKitUserScript* script = webkit_user_script_new(
      kPaintProbe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  g_signal_connect(manager, "script-message-received::benchmark", G_CALLBACK(on_probe_message),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, "benchmark");
}

// ---- the two kinds of child ----

// The program as its entry composes it, with marks around the set-up and the snapshot.
int run_program(Rendering rendering) {
  mark("main");
  auto state = std::make_shared<AppState>();
  ShellBuilder builder;
  builder.rendering(rendering);
  builder.link_opener(LinkOpener());
  builder.on_setup([state] {
    *state = setup_app();
    mark("setup");
  });
  builder.command_handler([state](std::string_view name, const nlohmann::json& args, Reply reply) {
    const bool snapshot = name == "get_snapshot";
    if (snapshot) mark("snapshot_asked");
    const bool handled = dispatch_command(*state, name, args, std::move(reply));
    if (snapshot) mark("snapshot_answered");
    return handled;
  });
  auto app = builder.build(app_context());
  app->start();
  mark("window");
  stat("cpu_painting", app->paints_with_cpu() ? 1 : 0);
  g_program_view = app->windows().web_view(app->main_label());
  // Nothing has loaded yet: the page request waits for the event loop.
  install_probe(webkit_web_view_get_user_content_manager(g_program_view));
  limit_child();
  app->run_loop();
  return 1;  // the window closed before a card was painted
}

// A bare window of the main window's size loading a static page.
int run_bare(const char* page) {
  mark("main");
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  install_probe(manager);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
  g_object_unref(manager);
  gtk_container_add(GTK_CONTAINER(window), view);
  const std::string uri = "file://" + std::string(page);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
  gtk_widget_show_all(window);
  mark("window");
  limit_child();
  gtk_main();
  return 1;
}

// ---- the parent ----

class Words {
 public:
  explicit Words(uint32_t seed) : rng_(seed) {}
  std::string word() {
    static const char* const syllables[] = {"ba", "ca", "de", "fi", "go", "la", "me", "ni", "pe",
                                            "ra", "si", "to", "vu", "cha", "ño", "tré", "ción"};
    std::string w;
    const size_t count = 2 + rng_() % 3;
    for (size_t i = 0; i < count; ++i) w += syllables[rng_() % std::size(syllables)];
    return w;
  }
  std::mt19937& rng() { return rng_; }

 private:
  std::mt19937 rng_;
};

// The built-in outlets, 2,800 articles of the last 36 hours on 700 events clustered into stories,
// and a sync a minute ago.
void seed(const fs::path& data_dir) {
  const auto state = prepare_database(data_dir);
  if (!state) throw std::runtime_error(state.error());
  const fs::path& db = state->db_path;
  const auto medios = load_medios(db);
  if (!medios || medios->empty()) throw std::runtime_error("no outlets");
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  Words words(7);
  auto& rng = words.rng();
  std::vector<Articulo> articles;
  for (size_t event = 0; articles.size() < kArticles; ++event) {
    std::vector<std::string> topic;
    for (int k = 0; k < 6; ++k) topic.push_back(words.word());
    if (topic[0][0] >= 'a' && topic[0][0] <= 'z') topic[0][0] = static_cast<char>(topic[0][0] - 'a' + 'A');
    const int64_t centre = now - static_cast<int64_t>(rng() % (36 * 3600));
    const size_t size = 1 + (event % 7 == 0 ? rng() % 12 : rng() % 3);
    for (size_t a = 0; a < size && articles.size() < kArticles; ++a) {
      const Medio& m = (*medios)[rng() % medios->size()];
      Articulo art;
      art.id = "a" + std::to_string(articles.size());
      art.medio_slug = m.slug;
      for (const auto& w : topic) {
        if (rng() % 5 != 0) art.titulo += (art.titulo.empty() ? "" : " ") + w;
      }
      art.bajada = "Una bajada de contexto sobre " + topic[1] + " y " + topic[2] +
                   " con lo que se sabe hasta ahora del hecho.";
      art.url = "https://example.invalid/" + art.id;
      art.publicado_ts = std::min(now, centre - static_cast<int64_t>(rng() % (4 * 3600)));
      art.capturado_ts = now;
      art.formato = "articulo";
      articles.push_back(std::move(art));
    }
  }
  if (!insert_articulos(db, articles)) throw std::runtime_error("articles not stored");
  const auto recent = load_articulos_recientes(db, 72, now);
  if (!recent) throw std::runtime_error(recent.error());
  const auto result = cluster_stories(*recent, *medios, now);
  if (!store_historias(db, result.historias, result.assignments)) {
    throw std::runtime_error("stories not stored");
  }
  auto conn = open_db(db);
  const std::string sql = "INSERT OR REPLACE INTO ajustes (clave, valor) VALUES ('last_sync_ts', '" +
                          std::to_string(now - 60) + "')";
  if (!conn || !conn->exec(sql.c_str())) throw std::runtime_error("settings not stored");
  std::printf("seeded %zu articles into %zu stories\n", articles.size(), result.historias.size());
}

constexpr const char* kBarePage = R"HTML(<!DOCTYPE html>
<html lang="es"><head><meta charset="utf-8"><title>Zelvra</title>
<style>body{margin:0;font-family:system-ui,sans-serif}.story-card{margin:24px;padding:16px;
border:1px solid #ccd;border-radius:10px}</style></head>
<body><main><article class="story-card"><h3>Una historia</h3><p>Una bajada.</p></article></main>
</body></html>
)HTML";

// Starts this program again with `args`; answers its marks relative to the start, in ms, and its
// other figures by name.
std::map<std::string, double> run_child(const std::vector<std::string>& args, bool tour = false) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int64_t start = monotonic_ns();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    throw std::runtime_error("spawn failed");
  }
  std::map<std::string, double> marks;
  std::unique_ptr<FILE, int (*)(FILE*)> in(fdopen(out[0], "r"), fclose);
  char line[256];
  while (in && std::fgets(line, sizeof line, in.get())) {  // a child ends itself after its limit
    char name[64];
    long long ns = 0;
    long value = 0;
    if (std::sscanf(line, "mark %63s %lld", name, &ns) == 2) {
      marks.emplace(name, static_cast<double>(ns - start) / 1e6);
    } else if (std::sscanf(line, "stat %63s %ld", name, &value) == 2) {
      marks.emplace(name, static_cast<double>(value));
    }
    if (marks.contains(tour ? "web_peak_kb_tour" : "web_peak_kb_card")) break;
    if (marks.contains("card") && args.size() > 1 && args[1] == "--bare") break;
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return marks;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

const char* rendering_name(Rendering r) {
  switch (r) {
    case Rendering::automatic:
      return "auto";
    case Rendering::gpu:
      return "gpu";
    case Rendering::cpu:
      return "cpu";
  }
  return "auto";
}

int run_parent(int rounds, Rendering rendering, bool tour) {
  char tmpl[] = "/tmp/zelvra-startup-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path root = tmpl;
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  int status = 0;
  try {
    seed(root / "data" / std::string(app_context().identifier));
    const fs::path page = root / "bare.html";
    std::ofstream(page) << kBarePage;

    std::map<std::string, std::vector<double>> bare;
    std::map<std::string, std::vector<double>> program;
    for (int round = 0; round <= rounds; ++round) {  // round 0 warms the caches
      const auto b = run_child({"bench_startup", "--bare", page.string()});
      std::vector<std::string> program_args = {"bench_startup", "--program", "--rendering", rendering_name(rendering)};
      if (tour) program_args.push_back("--tour");
      const auto p = run_child(program_args, tour);
      if (!b.contains("card") || !p.contains("card") || (tour && !p.contains("tour"))) {
        std::fprintf(stderr, "round %d: no card was painted%s\n", round, tour ? " or the tour did not end" : "");
        status = 1;
        break;
      }
      std::printf("round %d: bare %.0f ms, program %.0f ms", round, b.at("card"), p.at("card"));
      if (tour) std::printf(", tour %.0f ms", p.at("tour") - p.at("tour_start"));
      std::printf("%s\n", round == 0 ? " (warm-up)" : "");
      if (round == 0) continue;
      for (const auto& [k, v] : b) bare[k].push_back(v);
      for (const auto& [k, v] : p) program[k].push_back(v);
    }
    if (status == 0) {
      std::printf("\nmedians over %d rounds, ms after the process was started:\n", rounds);
      std::printf("  bare window:  first card painted %.0f (process running %.0f, window %.0f)\n",
                  median(bare["card"]), median(bare["main"]), median(bare["window"]));
      std::printf("  program:      first card painted %.0f\n", median(program["card"]));
      for (const char* k : {"main", "setup", "window", "dom", "snapshot_asked", "snapshot_answered",
                            "card_in_document"}) {
        std::printf("    %-18s %.0f\n", k, median(program[k]));
      }
      std::printf("  ratio program / bare: %.2f (aim: at most 1.3)\n",
                  median(program["card"]) / median(bare["card"]));
      std::printf("  program painted with the %s (rendering %s)\n", median(program["cpu_painting"]) > 0 ? "CPU" : "GPU",
                  rendering_name(rendering));
      std::printf("  page process after the first card: %.0f MB resident, peak %.0f MB\n",
                  median(program["web_rss_kb_card"]) / 1024, median(program["web_peak_kb_card"]) / 1024);
      if (tour) {
        std::vector<double> tours;
        for (size_t i = 0; i < program["tour"].size(); ++i) tours.push_back(program["tour"][i] - program["tour_start"][i]);
        std::printf("  tour of the routes: %.0f ms; page process after it: %.0f MB resident, peak %.0f MB\n",
                    median(tours), median(program["web_rss_kb_tour"]) / 1024, median(program["web_peak_kb_tour"]) / 1024);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_startup: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}

}  // namespace
}  // namespace zelvra

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  zelvra::Rendering rendering = zelvra::Rendering::automatic;
  bool tour = false;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--tour") tour = true;
    if (arg == "--rendering" && i + 1 < argc) {
      const std::string_view choice = argv[++i];
      rendering = choice == "gpu" ? zelvra::Rendering::gpu
                  : choice == "cpu" ? zelvra::Rendering::cpu
                                    : zelvra::Rendering::automatic;
    }
    if (i == 1 && std::atoi(argv[i]) > 0) rounds = std::atoi(argv[i]);
  }
  zelvra::g_tour = tour;
  if (mode == "--program") return zelvra::run_program(rendering);
  if (mode == "--bare" && argc > 2) return zelvra::run_bare(argv[2]);
  if (mode == "--seed" && argc > 2) {  // only seeds DIR (a data folder), to look at it by hand
    try {
      zelvra::seed(argv[2]);
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench_startup: %s\n", e.what());
      return 1;
    }
  }
  return zelvra::run_parent(rounds, rendering, tour);
}

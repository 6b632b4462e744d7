#include "shell/main_thread.h"

#include <glib.h>

#include <atomic>
#include <memory>
#include <thread>

namespace zelvra {
namespace {

std::atomic<std::thread::id> main_thread_id{};

gboolean run_posted(gpointer data) {
  auto* work = static_cast<std::function<void()>*>(data);
  try {
    (*work)();
  } catch (...) {
  }
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) {
  // Takes back the ownership released in post_to_main().
  std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(data));
}

}  // namespace

void mark_main_thread() { main_thread_id.store(std::this_thread::get_id()); }

bool on_main_thread() { return main_thread_id.load() == std::this_thread::get_id(); }

void post_to_main(std::function<void()> work) {
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  if (on_main_thread()) {
    run_posted(owned.get());
    return;
  }
  // A source of the default context, never g_main_context_invoke: that runs the work on the
  // calling thread whenever the main thread does not hold the context at that moment.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_posted, owned.release(), free_posted);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace zelvra

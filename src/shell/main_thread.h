// The main thread: the one that runs the window event loop and the only one that touches GTK or
// WebKit. Other threads hand work to it through these functions.
#pragma once

#include <functional>
#include <future>
#include <type_traits>
#include <utility>

namespace zelvra {

// Records the calling thread as the main thread. The shell calls it when it starts.
void mark_main_thread();
bool on_main_thread();

// Runs `work` on the main thread: at once when called there, else as soon as its event loop gets
// to it. An exception thrown by `work` is swallowed.
void post_to_main(std::function<void()> work);

// Runs `work` on the main thread and waits for its result (or its exception). Safe to call on the
// main thread itself, where it runs at once. A worker calling it blocks while the main thread is
// busy, so keep `work` short.
template <typename F>
auto call_on_main(F work) -> std::invoke_result_t<F&> {
  using R = std::invoke_result_t<F&>;
  if (on_main_thread()) return work();
  auto job = std::make_shared<std::packaged_task<R()>>(std::move(work));
  auto result = job->get_future();
  post_to_main([job] { (*job)(); });
  return result.get();
}

}  // namespace zelvra

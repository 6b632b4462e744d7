// The task runtime: work that must not hold the main thread runs here.
//
// Tasks run on a growing pool of worker threads: a task never waits for a free worker, because a
// new thread is started whenever every existing worker is busy. That way a task may block on its
// own subtasks without ever deadlocking the pool, however few cores the machine has. Workers that
// stay idle for a while end by themselves.
//
// No exception ever leaves a task: spawn() hands it to the task's error callback as text,
// spawn_answering() turns it into the rejection of the command's answer, and spawn_joinable()
// keeps it in the future for the waiting parent.
//
// Limits are counting semaphores whose permits are released by RAII.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/reply.h"

namespace zelvra {

// The text of the exception being handled; call only inside a catch block.
std::string current_exception_text();

// Runs `task` on a worker thread. An exception is caught; its text goes to `on_error` when given
// (an exception thrown by `on_error` itself is swallowed).
void spawn(std::function<void()> task, std::function<void(std::string)> on_error = {});

// Runs a task command: `body` returns the answer as JSON text, which resolves `reply`; an
// exception rejects `reply` with its text.
void spawn_answering(Reply reply, std::function<std::string()> body);

// Runs `task` on a worker thread and returns its future; the result, or the exception, is kept in
// it. Dropping the future does not wait for the task.
template <typename F>
auto spawn_joinable(F task) -> std::future<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  auto job = std::make_shared<std::packaged_task<R()>>(std::move(task));
  auto result = job->get_future();
  spawn([job] { (*job)(); });
  return result;
}

// How many worker threads exist right now, busy or idle (for tests and diagnostics).
std::size_t worker_count();

// Blocks the calling thread; never call it on the main thread.
void sleep_for(std::chrono::milliseconds duration);

// A counting semaphore whose permits give themselves back.
class Semaphore {
 public:
  class Permit {
   public:
    Permit(Permit&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    Permit& operator=(Permit&& other) noexcept;
    Permit(const Permit&) = delete;
    Permit& operator=(const Permit&) = delete;
    ~Permit();

   private:
    friend class Semaphore;
    explicit Permit(Semaphore* owner) : owner_(owner) {}
    Semaphore* owner_;
  };

  explicit Semaphore(std::ptrdiff_t permits) : sem_(permits) {}
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Waits for a free permit.
  Permit acquire();
  // A permit when one is free right now, else nothing.
  std::optional<Permit> try_acquire();

 private:
  std::counting_semaphore<> sem_;
};

}  // namespace zelvra

/*
 * Runs tasks on detached worker threads that share one PoolState through shared_ptr. submit queues
 * a job and either wakes an idle worker or starts a new one; each worker takes jobs under the
 * mutex, runs them unlocked, and ends after 30 seconds without work. spawn, spawn_answering and
 * spawn_joinable add exception handling on top of submit, and Semaphore wraps a counting semaphore
 * with move-only permits.
 */
#include "platform/task_runtime.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace zelvra {
namespace {

constexpr auto kIdleLifetime = std::chrono::seconds(30);

// Shared by the pool handle and every worker, so a worker still running when the process ends
// never touches a destroyed queue.
struct PoolState {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  std::size_t idle = 0;
  std::size_t workers = 0;
};

void run_guarded(const std::function<void()>& job) {
  try {
    job();
  } catch (...) {
    // spawn() already wraps every task; this only guards the worker loop itself.
  }
}

void worker_loop(std::shared_ptr<PoolState> pool) {
  std::unique_lock lock(pool->mutex);
  for (;;) {
    ++pool->idle;
    // idle counts workers waiting here, which submit reads to choose between waking and starting a
    // thread; the predicate skips spurious wakeups, and a timeout with an empty queue ends the
    // worker.
    const bool got = pool->wake.wait_for(lock, kIdleLifetime, [&] { return !pool->queue.empty(); });
    --pool->idle;
    if (!got) {
      --pool->workers;
      return;
    }
    auto job = std::move(pool->queue.front());
    pool->queue.pop_front();
    lock.unlock();
    run_guarded(job);
    job = nullptr;  // destroy captured state outside the lock
    lock.lock();
  }
}

std::shared_ptr<PoolState>& pool_state() {
  // Each worker holds its own copy of this pointer, so the state outlives the static at process
  // exit.
  static std::shared_ptr<PoolState> state = std::make_shared<PoolState>();
  return state;
}

void submit(std::function<void()> job) {
  std::shared_ptr<PoolState> pool = pool_state();
  std::unique_lock lock(pool->mutex);
  pool->queue.push_back(std::move(job));
  // Every queued job that no idle worker can take gets a new thread.
  if (pool->queue.size() > pool->idle) {
    std::thread worker(worker_loop, pool);
    ++pool->workers;
    worker.detach();
  } else {
    pool->wake.notify_one();
  }
}

}  // namespace

std::string current_exception_text() {
  try {
    // Rethrows the exception in flight to read it; called outside a catch block, throw; ends the
    // program with std::terminate.
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Error interno desconocido";
  }
}

void spawn(std::function<void()> task, std::function<void(std::string)> on_error) {
  submit([task = std::move(task), on_error = std::move(on_error)] {
    try {
      task();
    } catch (...) {
      std::string text = current_exception_text();
      if (on_error) {
        try {
          on_error(std::move(text));
        } catch (...) {
        }
      }
    }
  });
}

void spawn_answering(Reply reply, std::function<std::string()> body) {
  spawn([reply, body = std::move(body)] { reply.resolve(body()); },
        [reply](std::string text) { reply.reject(std::move(text)); });
}

std::size_t worker_count() {
  std::shared_ptr<PoolState> pool = pool_state();
  std::lock_guard lock(pool->mutex);
  return pool->workers;
}

void sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

Semaphore::Permit& Semaphore::Permit::operator=(Permit&& other) noexcept {
  if (this != &other) {
    // The permit this one held is given back before taking over the other's, so none is lost.
    if (owner_) owner_->sem_.release();
    owner_ = std::exchange(other.owner_, nullptr);
  }
  return *this;
}

Semaphore::Permit::~Permit() {
  if (owner_) owner_->sem_.release();
}

Semaphore::Permit Semaphore::acquire() {
  sem_.acquire();
  return Permit(this);
}

std::optional<Semaphore::Permit> Semaphore::try_acquire() {
  if (!sem_.try_acquire()) return std::nullopt;
  return Permit(this);
}

}  // namespace zelvra

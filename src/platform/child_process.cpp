/*
 * Runs a program with posix_spawn, feeding its standard input and collecting its output and error
 * within a time limit, and also starts programs that run on their own. run_child makes pipes, sets
 * file actions and attributes through two RAII wrappers, spawns, and closes the parent's copies of
 * the child's pipe ends. It then polls the pipes until both output pipes close or the deadline
 * passes. Next it polls waitpid until the same deadline, killing the child's process group and
 * handing the pid to a reaping thread if time runs out. start_detached shares the attribute setup
 * but does not wait.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/unique_fd.h"

extern char** environ;

namespace zelvra {

namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// O_CLOEXEC keeps every pipe end out of the child except the copies dup2'd onto its standard
// streams, which lose the flag. A stray write end inherited by the child would keep its own output
// from ever reaching end of file.
bool make_pipe(Pipe& p) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  p.read.reset(fds[0]);
  p.write.reset(fds[1]);
  return true;
}

// ok_ records whether init succeeded, so destroy runs only on an initialised object; the same
// holds for SpawnAttributes.
class SpawnActions {
 public:
  SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ok_ = posix_spawnattr_init(&attr_) == 0; }
  ~SpawnAttributes() {
    if (ok_) posix_spawnattr_destroy(&attr_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  bool ok() const { return ok_; }
  posix_spawnattr_t* get() { return &attr_; }

 private:
  posix_spawnattr_t attr_{};
  bool ok_ = false;
};

// A new session (so the whole group can be killed at the limit) and the default signal handling
// and mask, whatever the parent had.
bool set_session_attributes(SpawnAttributes& attr) {
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  // SETSID makes the child leader of a new session and process group whose id is its pid. A full
  // default set resets every signal to its default action, and the empty mask unblocks them all.
  short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  return posix_spawnattr_setflags(attr.get(), flags) == 0 && posix_spawnattr_setsigmask(attr.get(), &none) == 0 &&
         posix_spawnattr_setsigdefault(attr.get(), &all) == 0;
}

// argv[0] is the program path as given. The pointers point into program and args, which must
// outlive the spawn; the cast fits posix_spawn's char* const[] parameter.
std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Waits for `pid` on a thread of its own, so that a child we stopped waiting for is reaped.
void reap_in_background(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      // Retries only on EINTR; any other failure ends the thread.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // No thread: the child stays a zombie until the program ends; nothing better can be done.
  }
}

void set_nonblocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

std::string errno_text(int err) { return std::strerror(err); }

}  // namespace

ChildOutcome run_child(const ChildRequest& request) {
  ChildOutcome outcome;
  const auto started = Clock::now();
  Pipe in, out, err;
  // Standard input gets a pipe only when input is given. These early returns leave kind at its
  // StartFailed default.
  if ((request.input && !make_pipe(in)) || !make_pipe(out) || !make_pipe(err)) {
    outcome.error = errno_text(errno);
    return outcome;
  }
  SpawnActions actions;
  SpawnAttributes attr;
  if (!actions.ok() || !attr.ok() || !set_session_attributes(attr)) {
    outcome.error = "no se pudo preparar el proceso";
    return outcome;
  }
  auto* fa = actions.get();
  if (request.input) {
    posix_spawn_file_actions_adddup2(fa, in.read.get(), STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(fa, out.write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(fa, err.write.get(), STDERR_FILENO);
  if (!request.working_folder.empty()) {
    // The folder change happens in the child before the program runs; the parent's folder is
    // untouched.
    posix_spawn_file_actions_addchdir_np(fa, request.working_folder.c_str());
  }
  const std::string program = request.program.string();
  auto argv = argv_of(program, request.args);
  pid_t pid = -1;
  // posix_spawn, not posix_spawnp, so program is used as the path itself. It returns the error
  // number rather than setting errno.
  if (int rc = posix_spawn(&pid, program.c_str(), fa, attr.get(), argv.data(), environ); rc != 0) {
    outcome.error = errno_text(rc);
    return outcome;
  }
  // Our copies of the child's ends go, so end of file shows when the child closes its own.
  in.read.reset();
  out.write.reset();
  err.write.reset();

  const std::string input = request.input.value_or(std::string());
  size_t written = 0;
  if (request.input) {
    set_nonblocking(in.write.get());
    // Empty input closes the pipe at once, so the child reads end of file immediately. Nonblocking
    // ends let each write take only what the pipe can hold.
    if (input.empty()) in.write.reset();
  }
  set_nonblocking(out.read.get());
  set_nonblocking(err.read.get());

  const auto deadline = started + request.limit;
  std::array<char, 65536> buf{};
  bool wait_failed = false;
  int wait_errno = 0;
  // The poll set is rebuilt each round from the descriptors still open, since drain and the input
  // branch close them as they finish.
  while (out.read || err.read) {
    std::array<pollfd, 3> fds{};
    nfds_t n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    if (out.read) { out_i = static_cast<int>(n); fds[n++] = {out.read.get(), POLLIN, 0}; }
    if (err.read) { err_i = static_cast<int>(n); fds[n++] = {err.read.get(), POLLIN, 0}; }
    if (in.write) { in_i = static_cast<int>(n); fds[n++] = {in.write.get(), POLLOUT, 0}; }
    const auto now = Clock::now();
    if (now >= deadline) break;
    // One millisecond is added because the cast truncates, so poll does not wake just short of the
    // deadline and go round again. The wait is capped at 60 s to fit poll's int timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
    int rc = ::poll(fds.data(), n, static_cast<int>(std::min<long long>(left, 60000)));
    if (rc < 0) {
      if (errno == EINTR) continue;
      wait_failed = true;
      wait_errno = errno;
      break;
    }
    auto drain = [&](int index, UniqueFd& fd, std::string& into) {
      // Reads until the pipe is empty, so one wake-up takes everything buffered. A descriptor
      // reporting only POLLHUP is still read until end of file.
      if (index < 0 || fds[static_cast<size_t>(index)].revents == 0) return;
      for (;;) {
        ssize_t got = ::read(fd.get(), buf.data(), buf.size());
        if (got > 0) {
          into.append(buf.data(), static_cast<size_t>(got));
          continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        fd.reset();  // end of file or an error: nothing more will come
        return;
      }
    };
    drain(out_i, out.read, outcome.out);
    drain(err_i, err.read, outcome.err);
    if (in_i >= 0 && fds[static_cast<size_t>(in_i)].revents != 0) {
      if (fds[static_cast<size_t>(in_i)].revents & (POLLERR | POLLHUP)) {
        in.write.reset();  // the child closed its input: what is left is dropped
      } else {
        // Writes from where the last write stopped. The pipe is closed once all is written, or on
        // an error other than EINTR or EAGAIN, giving the child end of file.
        ssize_t put = ::write(in.write.get(), input.data() + written, input.size() - written);
        if (put > 0) written += static_cast<size_t>(put);
        if ((put < 0 && errno != EINTR && errno != EAGAIN) || written == input.size()) in.write.reset();
      }
    }
  }
  // The loop also ends when both outputs close while input is left, or when time runs out; the
  // input pipe is closed in every case.
  in.write.reset();

  // Both streams are closed (or the time is up): collect the status within what is left.
  int status = 0;
  for (;;) {
    // Polled with WNOHANG every 5 ms so the wait keeps the deadline. A child that ended just as
    // time ran out is still reported as Exited or Signalled.
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      wait_failed = true;
      wait_errno = errno;
      break;
    }
    if (wait_failed || Clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);  // the whole session the child started
      ::kill(pid, SIGKILL);
      // Output gathered so far stays in the outcome.
      reap_in_background(pid);
      outcome.kind = wait_failed ? ChildOutcome::Kind::WaitFailed : ChildOutcome::Kind::TimedOut;
      if (wait_failed) outcome.error = errno_text(wait_errno);
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (wait_failed) {
    outcome.kind = ChildOutcome::Kind::WaitFailed;
    outcome.error = errno_text(wait_errno);
  } else if (WIFSIGNALED(status)) {
    outcome.kind = ChildOutcome::Kind::Signalled;
    outcome.signal = WTERMSIG(status);
  } else {
    outcome.kind = ChildOutcome::Kind::Exited;
    outcome.exit_code = WEXITSTATUS(status);
  }
  return outcome;
}

std::optional<std::string> start_detached(const std::filesystem::path& program, const std::vector<std::string>& args) {
  SpawnActions actions;
  SpawnAttributes attr;
  if (!actions.ok() || !attr.ok() || !set_session_attributes(attr)) return std::string("no se pudo preparar el proceso");
  // All three standard streams go to the null device, so no pipe ties the child to this process
  // and nothing needs draining.
  posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string p = program.string();
  auto argv = argv_of(p, args);
  pid_t pid = -1;
  if (int rc = posix_spawn(&pid, p.c_str(), actions.get(), attr.get(), argv.data(), environ); rc != 0) {
    return errno_text(rc);
  }
  // Success is reported at once; the thread reaps the child whenever it ends.
  reap_in_background(pid);
  return std::nullopt;
}

}  // namespace zelvra

// Running an outside program as a child process, without a shell.
//
// The program and its arguments are passed as a vector straight to posix_spawn: nothing is ever
// parsed by a command interpreter. The child runs in a session of its own with the given working
// folder; its standard input is either a pipe fed with `input` (then closed) or the null device, and
// its output and error streams are pipes drained together in one poll loop, so a child that writes
// a lot on both never blocks. The wait is bounded by a monotonic deadline counted from the start;
// a child still running then is killed with its whole process group and reaped in the background,
// so it never lingers as a zombie or keeps running on its own.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelvra {

struct ChildRequest {
  std::filesystem::path program;         // an absolute or relative path; never looked up on PATH
  std::vector<std::string> args;         // the arguments after the program name
  std::filesystem::path working_folder;  // empty: the current folder
  std::optional<std::string> input;      // written to standard input, which is then closed;
                                         // none: standard input is the null device
  std::chrono::milliseconds limit{120000};
};

struct ChildOutcome {
  enum class Kind {
    Exited,     // the child ended by itself; exit_code holds its status
    Signalled,  // the child was ended by a signal (not ours); signal holds it
    TimedOut,   // the limit passed; the child was killed and is reaped in the background
    StartFailed,
    WaitFailed,
  };
  Kind kind = Kind::StartFailed;
  int exit_code = -1;
  int signal = 0;
  std::string out;    // raw bytes of standard output
  std::string err;    // raw bytes of standard error
  std::string error;  // the system's description for StartFailed and WaitFailed
};

ChildOutcome run_child(const ChildRequest& request);

// Starts a program that lives on its own (a terminal window, say): a new session, standard streams
// on the null device, no wait. A background thread reaps it when it ends. Empty on success, else
// the system's description of the failure.
std::optional<std::string> start_detached(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace zelvra

/*
 * Runs fake sh tools from the CliWorld fixture through run_child and checks each ChildOutcome: its
 * kind, its exit code or signal, and the captured stdout and stderr. Each call passes the program,
 * the arguments, the working folder, the optional input and the time limit, in that order.
 */
#include "platform/child_process.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "ai/cli_fixture.h"

namespace zelvra {
namespace {

using testing::CliWorld;
using Kind = ChildOutcome::Kind;
using namespace std::chrono_literals;

class ChildProcessTest : public CliWorld {};

TEST_F(ChildProcessTest, InputReachesTheChildAndBothStreamsComeBack) {
  // Exit code 3 must come back as an exit, and stderr must stay apart from stdout.
  auto sh = tool("echoer", "cat; echo to-err >&2; exit 3");
  ChildOutcome r = run_child({sh, {}, {}, std::string("línea uno\nlínea dos"), 5s});
  EXPECT_EQ(r.kind, Kind::Exited);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.out, "línea uno\nlínea dos");
  EXPECT_EQ(r.err, "to-err\n");
}

TEST_F(ChildProcessTest, ArgumentsArriveUnchangedWithoutAShell) {
  auto sh = tool("args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done");
  // Each argument is printed in brackets. The empty one, the spaces, quotes, "$(...)" and a
  // newline must all arrive as given, since no shell parses them.
  ChildOutcome r = run_child({sh, {"", "a b", "$(touch /tmp/x)", "'\"; rm -rf", "línea\nsalto"}, {}, {}, 5s});
  EXPECT_EQ(r.out, "[][a b][$(touch /tmp/x)]['\"; rm -rf][línea\nsalto]");
}

TEST_F(ChildProcessTest, RunsInTheWorkingFolderWithNullInputByDefault) {
  auto sh = tool("where", "pwd; cat; echo end");
  ChildOutcome r = run_child({sh, {}, tmp, std::nullopt, 5s});
  EXPECT_EQ(r.kind, Kind::Exited);
  // The folder is compared in canonical form, as pwd reports it. With no input, cat reads end of
  // file at once, so "end" follows.
  EXPECT_EQ(r.out, std::filesystem::canonical(tmp).string() + "\nend\n");
}

TEST_F(ChildProcessTest, TenMegabytesOnBothStreamsDoNotDeadlock) {
  auto sh = tool("flood", "head -c 10485760 /dev/zero; head -c 10485760 /dev/zero >&2; cat >/dev/null");
  // 10 MiB on each stream plus 3 MiB of input is more than the pipe buffers hold, so the output
  // must be drained while the input is being written.
  ChildOutcome r = run_child({sh, {}, {}, std::string(3u << 20, 'x'), 60s});
  EXPECT_EQ(r.kind, Kind::Exited);
  EXPECT_EQ(r.out.size(), 10485760u);
  EXPECT_EQ(r.err.size(), 10485760u);
}

TEST_F(ChildProcessTest, AHangingChildIsKilledAndReapedAtItsLimit) {
  auto pidfile = tmp / "pid";
  auto sh = tool("hang", "echo $$ > '" + pidfile.string() + "'; echo started; exec sleep 60");
  ChildOutcome r = run_child({sh, {}, {}, std::nullopt, 400ms});
  EXPECT_EQ(r.kind, Kind::TimedOut);
  EXPECT_EQ(r.out, "started\n");
  const pid_t pid = std::stoi(testing::read_file(pidfile));
  bool gone = false;
  // Up to 200 checks 10 ms apart, about two seconds in all.
  for (int i = 0; i < 200 && !gone; ++i) {  // reaped in the background: the pid disappears
    gone = ::kill(pid, 0) != 0;
    if (!gone) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(gone);
}

TEST_F(ChildProcessTest, AChildKilledByASignalIsNotAnExit) {
  // The script sends SIGTERM to its own process.
  auto sh = tool("suicide", "echo partial; kill -TERM $$");
  ChildOutcome r = run_child({sh, {}, {}, std::nullopt, 5s});
  EXPECT_EQ(r.kind, Kind::Signalled);
  EXPECT_EQ(r.signal, SIGTERM);
}

TEST_F(ChildProcessTest, AProgramThatCannotStartSaysWhy) {
  ChildOutcome r = run_child({bin / "missing", {}, {}, std::nullopt, 5s});
  EXPECT_EQ(r.kind, Kind::StartFailed);
  EXPECT_FALSE(r.error.empty());
}

}  // namespace
}  // namespace zelvra

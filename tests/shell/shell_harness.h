// Drives the real shell in tests: builds the application with temporary data and download folders,
// a recorded link launcher and a test command handler, opens the main window on the embedded pages
// and runs scripts in its windows. Needs a display (the tests run under xvfb-run).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/shell.h"
#include "storage/app_state.h"

namespace zelvra::testing {

// Runs pending main-loop work until `done` holds; false when `limit` passes first (a hang guard).
bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60));

// A page answer as the test sees it.
struct PageResult {
  bool ok = false;      // resolved
  nlohmann::json value;  // the resolved value, or the rejection
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds and starts the application; waits until the main window shows its page.
  void start(CommandHandler handler = {}, std::function<void()> setup = {});

  // Creates zelvra.db in the temporary folder with the schema and `seed_sql`, points `state` at it
  // and starts the application with the command dispatcher on that state.
  void start_on_seeded_database(AppState& state, const std::string& seed_sql);

  // Runs `body` as the body of an async function in the window `label` and waits for its result,
  // which must be JSON-serialisable.
  nlohmann::json run_script(const std::string& body, const std::string& label = "main");

  // Calls window.__ZELVRA__.invoke(name, args) in the main window.
  PageResult invoke(const std::string& name, const nlohmann::json& args = nlohmann::json::object());

  // Waits until the window `label` has an address and nothing loading: its first page, or a load
  // started by the page itself once the view reports its address.
  bool wait_for_load(const std::string& label);

  // Runs `action` and waits until the window `label` has committed and finished its next load, or
  // shows its failure panel; false when neither happens in time.
  bool after_next_load(const std::string& label, const std::function<void()>& action);

  // Runs `action` and waits until the window `label` has committed and finished its next load,
  // also behind a failure panel. Use it, not wait_for_load, after a window that has a page is sent
  // elsewhere: between the decision to go and the start of the load the view reports nothing
  // loading, and a script sent then runs in the old document and never answers.
  bool loads_after(const std::string& label, const std::function<void()>& action);

  // Ends the page process of the window `label` as a crash would (`kill`: SIGKILL of this test's
  // page processes, which must then be that window's alone; otherwise WebKit's own termination) and
  // waits until the window has loaded its page again in a new process or shows its failure panel.
  // False when neither happens in time.
  bool end_page_process(const std::string& label, bool kill = false);

  std::vector<std::string> launched() const;

  // Where the shell saves downloads in tests (inside the temporary folder).
  std::filesystem::path downloads() const { return temp_ / "Descargas"; }

  std::filesystem::path temp_;
  std::unique_ptr<Application> app_;
  mutable std::mutex mutex_;
  std::vector<std::string> launched_;

 private:
  bool wait_after(const std::string& label, const std::function<void()>& action, bool or_failure);
};

}  // namespace zelvra::testing

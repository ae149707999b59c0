// Helpers of the main program's tests: a scratch working directory, the scripted main program
// in one, example gases and a stand-in engine whose results the tests choose.
#ifndef ZOLT_TESTS_APP_RUN_SUPPORT_H
#define ZOLT_TESTS_APP_RUN_SUPPORT_H

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "kit/script/kit_test_support.h"

namespace zolt::app::testing {

//! The repository's examples/ folder.
std::filesystem::path ExamplesDir();

//! `count` species named Gas1, Gas2, ... with one elastic process each, without a file.
void FakeSpecies(int count);
//! `n` runs with electric fields 10, 20, ... Td on the conditions of slot 1, with results.
void FakeRuns(int n);

//! A stand-in for SimulateRunChunk. Each run counts its chunks from its last new-run call (a
//! continue without one counts on); after chunk c the run's results hold a mean energy with
//! a small error and `relaxationPerChunk` x c relaxation times, so that with the default
//! minimum of 20 relaxation times and relaxationPerChunk 10 the criterion is met at chunk 2.
struct FakeEngine
{
  struct Call
  {
    int run;
    int mode;
  };
  std::vector<Call> calls;
  std::map<int, int> chunks; //!< chunks since the run's last new-run call
  double relaxationPerChunk = 10.0;
  //! A chunk lasts until the engine's stop is due (a stop request or the deadline), as a
  //! chunk that would not end by itself (it gives up after 30 s).
  bool untilStopDue = false;
  //! Called as each chunk starts, on the driver's worker thread while the main thread waits
  //! for it: what the windows show during the chunk.
  std::function<void(const Call&)> atChunkStart;
  //! Installs it as the driver's chunk function (removed by Uninstall).
  void Install();
  static void Uninstall();
  //! Runs called, in order, one entry per new-run call.
  std::vector<int> RunsStarted() const;
  std::vector<int> ModesOf(int run) const;
};

//! An empty scratch directory named after the running test (suite and name: CTest may run
//! the cases side by side, each in its own process), the working directory while it lives;
//! the destructor goes back and removes it.
class ScratchDir
{
public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return dir_; }

private:
  std::filesystem::path old_dir_, dir_;
};

//! The main program in headless scripted mode, in a ScratchDir (where the settings file goes).
class MainProgramTest : public kit::testing::ScriptedTest
{
protected:
  void SetUp() override;
  void TearDown() override;

  //! The About box of the first pass, `setup` at the first wait (gas and runs), and a click
  //! on the About button so that the next pass shows the buttons for the tables it made.
  static void StartWith(std::function<void()> setup);
  //! "Exit", and runs the main loop; the test's steps must all be scripted before.
  static void ExitAndRun();

  const std::filesystem::path& Dir() const { return scratch_->Path(); }

private:
  std::optional<ScratchDir> scratch_;
};

//! MainProgramTest with a fresh run dialog and driver state and the FakeEngine as its engine.
class RunTest : public MainProgramTest
{
protected:
  void SetUp() override;
  void TearDown() override;

  //! Lets the driver take `peeks` chunks with nothing happening.
  static void Chunks(int peeks) { kit::script::Idle(peeks); }

  FakeEngine engine_;
};

//! Those of `ids`, controls of the main dialog, that are not hidden, in their order.
std::vector<int> Visible(std::span<const int> ids);

//! The E/N of run slot k.
double FieldOfRun(int k);
//! The lines of runs 1..runCount, trimmed.
std::vector<std::string> RunLines();

} // namespace zolt::app::testing

#endif

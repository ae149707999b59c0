// Helpers of the run dialog and run driver tests: a scripted main program in a scratch
// directory, example gases and a stand-in engine whose results the tests choose.
#ifndef ZOLT_TESTS_APP_RUN_SUPPORT_H
#define ZOLT_TESTS_APP_RUN_SUPPORT_H

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit_test_support.h"

namespace zolt::app::testing {

//! The repository's examples/ folder.
std::filesystem::path ExamplesDir();

//! Loads species `name` from `file` as the "Read collisions" dialog would (labels, selection)
//! into the next species slot; returns the reader's result code.
int LoadExampleSpecies(const std::filesystem::path& file, const std::string& name);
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
  //! Installs it as the driver's chunk function (removed by Uninstall).
  void Install();
  static void Uninstall();
  //! Runs called, in order, one entry per new-run call.
  std::vector<int> RunsStarted() const;
  std::vector<int> ModesOf(int run) const;
};

//! The main program in headless scripted mode, in a scratch working directory, with a fresh
//! run dialog and driver state and the FakeEngine as its engine.
class RunTest : public kit::testing::ScriptedTest
{
protected:
  void SetUp() override;
  void TearDown() override;

  //! The About box of the first pass, `setup` at the first wait (gas and runs), and a click
  //! on the About button so that the next pass shows the buttons for them.
  static void StartWith(std::function<void()> setup);
  //! "Exit", and runs the main loop; the test's steps must all be scripted before.
  static void ExitAndRun();
  //! Lets the driver take `peeks` chunks with nothing happening.
  static void Chunks(int peeks) { kit::script::Idle(peeks); }

  FakeEngine engine_;
  std::filesystem::path old_dir_, dir_;
};

//! The E/N of run slot k.
double FieldOfRun(int k);
//! The lines of runs 1..runCount, trimmed.
std::vector<std::string> RunLines();

} // namespace zolt::app::testing

#endif

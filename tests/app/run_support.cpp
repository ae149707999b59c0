/*
 * Builds the shared fixtures of the main program's tests: it fills the species, collision and run
 * tables directly, installs a chunk function whose results the test decides, and gives each test
 * its own temporary working directory. MainProgramTest creates the ScratchDir after the scripted
 * base is set up and drops it before the base is torn down, so files the program writes land there
 * and vanish with it. RunTest resets the run dialog's and driver's globals, then installs its
 * FakeEngine, and uninstalls it first on teardown, so no later test keeps its chunk function.
 */
#include "run_support.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/main_window.h"
#include "app/run_dialog.h"
#include "app/run_driver.h"
#include "engine/chunk_stop.h"
#include "kit/kit.h"
#include "kit/kit_script.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"

namespace zolt::app::testing {

namespace fs = std::filesystem;
namespace script = kit::script;

fs::path ExamplesDir()
{
  return ZOLT_EXAMPLES_DIR;
}

// Species s and collision s share the index, so collision s belongs to species s, counting from 1
// as the tables do. Each collision starts unselected, and the list is refilled only once all are
// set; for example, count 2 gives the lines "Gas1  Elastic" and "Gas2  Elastic".
void FakeSpecies(int count)
{
  tables::speciesCount = count;
  tables::collisionCount = count;
  for (int s = 1; s <= count; ++s) {
    tables::species[s].speciesName.Assign("Gas" + std::to_string(s));
    tables::collisions[s].collisionKind = 0;
    tables::collisions[s].collisionSpecies = s;
    tables::collisions[s].collisionLabel.Assign("Gas" + std::to_string(s) + "  Elastic");
    tables::collisions[s].collisionSelected = 0;
  }
  RefillCollisionList();
}

// Slot 1 must already hold conditions, since every slot copies its conditions first. Each run then
// gets E/N 10 k, a pure first gas, mean energy k and status 0, all unselected; n = 3 gives fields
// 10, 20 and 30. The list lines are formatted only after runCount is set, and then the run list is
// refilled.
void FakeRuns(int n)
{
  for (int k = 1; k <= n; ++k) {
    for (int col = 1; col <= tables::CONDITION_COUNT; ++col)
      tables::runTable[k][col] = tables::runTable[1][col];
    tables::runTable[k][tables::COL_ELECTRIC_FIELD_N] = 10.0 * k;
    for (int s = 1; s <= tables::MAX_SPECIES; ++s)
      tables::runTable[k][tables::MOLE_FRACTION_COLUMN + s] = s == 1 ? 1.0 : 0.0;
    tables::resultTable[k][tables::RQ_MEAN_ENERGY] = k;
    tables::resultTable[k][tables::RQ_STATUS] = 0;
    tables::runSelection[k] = 0;
  }
  tables::runCount = n;
  for (int k = 1; k <= n; ++k)
    tables::FormatRunListLine(k);
  RefillRunList();
}

void FakeEngine::Install()
{
  // The lambda captures this, so the FakeEngine must outlive its installation; RunTest keeps it as
  // a member and uninstalls it in TearDown before the member is destroyed.
  SetChunkFunction([this](std::int32_t run, double, std::int32_t mode, std::int32_t& status) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // With untilStopDue set, the chunk polls every millisecond until ChunkStopDue reports true,
    // and stops waiting after 30 s.
    while (untilStopDue && !engine::ChunkStopDue(true) &&
           std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    calls.push_back({ run, mode });
    // Mode 1 restarts the run's count, and any other mode counts on. With relaxationPerChunk 10,
    // the second chunk reports 20 relaxation times and an error of 1e-4 / 2 = 5e-5.
    if (mode == 1)
      chunks[run] = 0;
    const int c = ++chunks[run];
    double* row = tables::resultTable[run];
    row[tables::RQ_MEAN_ENERGY] = 1.0 + run;
    row[tables::RQ_MEAN_ENERGY + tables::ERROR_OFFSET] = 1e-4 / c;
    row[tables::RQ_POWER_RESIDUE] = 0.5;
    row[tables::RQ_POWER_RESIDUE + tables::ERROR_OFFSET] = 0.05;
    row[tables::RQ_RELAXATION_TIME_COUNT] = relaxationPerChunk * c;
    row[tables::RQ_STATUS] = 0;
    status = 0;
  });
}

void FakeEngine::Uninstall()
{
  SetChunkFunction(nullptr);
}

std::vector<int> FakeEngine::RunsStarted() const
{
  std::vector<int> runs;
  for (const Call& c : calls)
    if (c.mode == 1)
      runs.push_back(c.run);
  return runs;
}

std::vector<int> FakeEngine::ModesOf(int run) const
{
  std::vector<int> modes;
  for (const Call& c : calls)
    if (c.run == run)
      modes.push_back(c.mode);
  return modes;
}

ScratchDir::ScratchDir()
{
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("zolt_") + test->test_suite_name() + "_" + test->name();
  // gtest puts slashes in parameterised names, and replacing them keeps the name a single path
  // component.
  std::replace(name.begin(), name.end(), '/', '_'); // parameterised tests
  old_dir_ = fs::current_path();
  dir_ = fs::temp_directory_path() / name;
  // Any leftover directory of the same name is removed first, so each test starts in an empty
  // directory.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  fs::current_path(dir_);
}

ScratchDir::~ScratchDir()
{
  // The working directory goes back before the removal, because the directory being removed is the
  // current one.
  fs::current_path(old_dir_);
  fs::remove_all(dir_);
}

void MainProgramTest::SetUp()
{
  ScriptedTest::SetUp();
  scratch_.emplace();
}

void MainProgramTest::TearDown()
{
  scratch_.reset();
  ScriptedTest::TearDown();
}

void MainProgramTest::StartWith(std::function<void()> setup)
{
  script::AnswerMessageBox("About");
  script::Check(std::move(setup));
  script::Click(MAIN_DIALOG, ID_ABOUT);
  script::AnswerMessageBox("About");
}

void MainProgramTest::ExitAndRun()
{
  script::Click(MAIN_DIALOG, ID_EXIT);
  EXPECT_TRUE(script::Run([] { MainWindowLoop(); }));
}

void RunTest::SetUp()
{
  MainProgramTest::SetUp();
  // A fresh process as far as the run dialog and the driver are concerned.
  runEditBuffer = RunEditBuffer{};
  bufferLoaded = 0;
  coulombBlock = 1;
  lastExecutedRun = 0;
  // The globals are reset before Install, so the first chunk already sees a fresh selection and
  // driver state.
  std::fill(std::begin(tables::runSelection), std::end(tables::runSelection), 0);
  engine_.Install();
}

void RunTest::TearDown()
{
  FakeEngine::Uninstall();
  MainProgramTest::TearDown();
}

std::vector<int> Visible(std::span<const int> ids)
{
  std::vector<int> shown;
  for (const int id : ids)
    if (!script::Hidden(MAIN_DIALOG, id))
      shown.push_back(id);
  return shown;
}

double FieldOfRun(int k)
{
  return tables::runTable[k][tables::COL_ELECTRIC_FIELD_N];
}

std::vector<std::string> RunLines()
{
  std::vector<std::string> lines;
  for (int k = 1; k <= tables::runCount; ++k)
    lines.push_back(tables::runListLines[k].Trimmed());
  return lines;
}

} // namespace zolt::app::testing

// The run driver: the criterion, smoothing and time-remaining arithmetic alone, then whole
// batches through the real main loop with a stand-in engine (and one with the real engine).
#include "app/run_driver.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/run_dialog.h"
#include "collisions/read_collisions_dialog.h"
#include "kit/kit.h"
#include "kit/kit_model.h"
#include "kit/kit_script.h"
#include "run_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::app {
namespace {

namespace script = kit::script;
using testing::FieldOfRun;
using testing::RunLines;
using testing::RunTest;
using testing::Visible;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

int Ms(int h, int m, int s)
{
  return ((h * 60 + m) * 60 + s) * 1000;
}

// ---- Arithmetic ------------------------------------------------------------------------------

TEST(RunDriverLogic, RelativeErrorUsesTheSinglePrecisionHundredth)
{
  EXPECT_EQ(RelativeError(2.0, 0.5), 0.5 / (2.0 + 1e-30 + 0.009999999776482582 * 0.5));
  EXPECT_EQ(RelativeError(-2.0, 0.5), RelativeError(2.0, 0.5));
  // A zero value with an error gives about 100 (not infinity); no error gives 0.
  EXPECT_NEAR(RelativeError(0.0, 1.0), 100.0, 1e-4);
  EXPECT_EQ(RelativeError(0.0, 0.0), 0.0);
}

TEST(RunDriverLogic, LargestErrorsTakeTheirOwnQuantitiesOnly)
{
  const int run = 1003;
  for (int c = 1; c <= tables::RESULT_COLUMNS; ++c)
    tables::resultTable[run][c] = 0;
  for (const int q : { 1, 2, 5, 6, 7, 41, 42, 20, 21, 22, 29, 30, 31, 3, 11 })
    tables::resultTable[run][q] = 1.0;
  tables::resultTable[run][42 + 60] = 0.02; // in A
  tables::resultTable[run][5 + 60] = 0.01;  // in A
  tables::resultTable[run][30 + 60] = 0.05; // in B
  tables::resultTable[run][3 + 60] = 0.9;   // drift T: in neither
  tables::resultTable[run][11 + 60] = 0.9;  // mobility: in neither
  const LargestErrors e = LargestRelativeErrors(run);
  EXPECT_EQ(e.a, RelativeError(1.0, 0.02));
  EXPECT_EQ(e.b, RelativeError(1.0, 0.05));
}

TEST(RunDriverLogic, SmoothingStartsAtTheFirstErrorAndFollowsTheRecursion)
{
  RunProgress p;
  SmoothLargestError(p, 0.04);
  EXPECT_EQ(p.chunkCount, 1);
  EXPECT_EQ(p.smoothedError, 0.04);
  SmoothLargestError(p, 0.01);
  // c = 2: f = sqrt(2/3), g = 1/2.
  EXPECT_DOUBLE_EQ(p.smoothedError, 0.04 * std::sqrt(2.0 / 3.0) * 0.5 + 0.01 * 0.5);
  p.chunkCount = 1000000000;
  SmoothLargestError(p, 0.01);
  EXPECT_EQ(p.chunkCount, 1000000000) << "the count stops at 1e9";
}

TEST(RunDriverLogic, ProgressIsErrorAndTimeOrRunTime)
{
  const StopTargets t{ 0.1, 600.0, 20.0 };
  struct Case
  {
    const char* name;
    StopTargets targets;
    double smoothed, relaxation;
    bool clock;
    int elapsed_ms;
    double progress;
  } cases[] = {
    // P1 = (0.1 x 0.01f / S)^2 = 4 with S = 0.0005; P2 = 10/20.
    { "[2] holds back [1]", t, 0.0005, 10.0, true, 0, 0.5 },
    { "[1] holds back [2]", t, 0.002, 40.0, true, 0, std::pow(0.1 * double(0.01f) / 0.002, 2) },
    { "[3] alone", t, 1.0, 0.0, true, 300000, double(300000.0f * 0.001f) / 600.0 },
    { "clock not read", t, 1.0, 0.0, false, 300000, 0.0 },
    { "target 0: P1 = 0",
      { 0.0, 600.0, 20.0 },
      0.0,
      40.0,
      true,
      60000,
      double(60000.0f * 0.001f) / 600.0 },
    { "limit 0: P3 = 0", { 0.1, 0.0, 20.0 }, 1.0, 0.0, true, 9000000, 0.0 },
    { "S = 0: P1 infinite", t, 0.0, 30.0, true, 0, 1.5 },
    { "negative target squared",
      { -0.1, 600.0, 20.0 },
      0.002,
      40.0,
      true,
      0,
      std::pow(0.1 * double(0.01f) / 0.002, 2) },
    { "minimum time 0, nothing simulated", { 0.1, 600.0, 0.0 }, 0.0, 0.0, true, 0, 0.0 },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunProgress p;
    p.smoothedError = c.smoothed;
    UpdateProgress(p, c.targets, c.relaxation, c.clock, c.elapsed_ms);
    EXPECT_DOUBLE_EQ(p.progress, c.progress);
    EXPECT_FALSE(std::isnan(p.errorProgress));
    EXPECT_FALSE(std::isnan(p.timeProgress));
  }
}

TEST(RunDriverLogic, ClockCountsOnlyForRunsThatMayStopWithALimitAboveMinusATenth)
{
  EXPECT_TRUE(ClockCounts(false, 0.0));
  EXPECT_TRUE(ClockCounts(false, -0.1)); // -0.1 lies above the single-precision -0.1
  EXPECT_FALSE(ClockCounts(false, -0.2));
  EXPECT_FALSE(ClockCounts(true, 600.0));
}

TEST(RunDriverLogic, RunTimeOverMidnightAndInSinglePrecision)
{
  EXPECT_EQ(ElapsedMs(Ms(0, 0, 20), Ms(23, 59, 50)), 30000);
  EXPECT_EQ(ElapsedMs(Ms(12, 0, 1), Ms(12, 0, 0)), 1000);
  EXPECT_EQ(RunTimeSeconds(30000), 30.000001907348633);
}

TEST(RunDriverLogic, RunBarSaturatesInsteadOfOverflowing)
{
  EXPECT_EQ(RunBarValue(0.4567), 456);
  EXPECT_EQ(RunBarValue(INF), std::numeric_limits<int>::max());
  EXPECT_EQ(RunBarValue(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(RunBarValue(NaN), 0);
}

TEST(RunDriverLogic, TimeRemaining)
{
  // First run of ten at progress 0.5 after 10 s: F = 0.05, R = 10 x 0.95 / 0.05 = 190 s.
  EXPECT_EQ(TimeRemainingText(1, 10, 0.5, 10000), "00:03:10");
  // Third run of four, half done, after 3725 s: F = 0.625, R = 2235 s.
  EXPECT_EQ(TimeRemainingText(3, 4, 0.5, 3725000), "00:37:15");
  EXPECT_EQ(TimeRemainingText(1, 1, 0.25, 86399000), "71:59:57");
  EXPECT_EQ(TimeRemainingText(1, 1, 0.125, 86399000), "**:59:53"); // beyond 99 hours
  // No progress yet, or too little for a finite number of seconds: no figure.
  EXPECT_EQ(TimeRemainingText(1, 10, 0.0, 10000), NO_TIME_ESTIMATE);
  EXPECT_EQ(TimeRemainingText(1, 10, 0.0, 0), NO_TIME_ESTIMATE);
  EXPECT_EQ(TimeRemainingText(1, 1, 1e-300, 1000), NO_TIME_ESTIMATE);
  EXPECT_EQ(TimeRemainingText(1, 1, NaN, 1000), NO_TIME_ESTIMATE);
}

TEST(RunDriverLogic, LastExecutedRunFollowsItsRun)
{
  lastExecutedRun = 5;
  NoteRunSlotInserted(6); // above: stays
  EXPECT_EQ(lastExecutedRun, 5);
  NoteRunSlotInserted(5); // at it: the run moves up
  EXPECT_EQ(lastExecutedRun, 6);
  NoteRunSlotDeleted(2); // below: moves down
  EXPECT_EQ(lastExecutedRun, 5);
  NoteRunSlotDeleted(7);
  EXPECT_EQ(lastExecutedRun, 5);
  NoteRunSlotDeleted(5); // the run itself: forgotten
  EXPECT_EQ(lastExecutedRun, 0);
  NoteRunSlotInserted(1);
  NoteRunSlotDeleted(1);
  EXPECT_EQ(lastExecutedRun, 0);
}

// ---- Batches through the main loop -------------------------------------------------------------

class RunDriverTest : public RunTest
{};

//! OK in the run dialog with "Don't stop single runs" ticked or not.
void ConfirmRunDialog(int dontStop)
{
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_NUMERICS);
  script::Tick(PAGE_NUMERICS, ID_DONT_STOP, dontStop);
  script::Click(RUN_DIALOG, ID_OK);
}

TEST_F(RunDriverTest, SingleRunEndsByTheCriterion)
{
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  ConfirmRunDialog(0);
  script::Check([] {
    // After the first chunk: the panel in place of the collision list.
    EXPECT_TRUE(script::Hidden(MAIN_DIALOG, ID_COLLISION_LIST));
    EXPECT_TRUE(script::Hidden(MAIN_DIALOG, ID_COLLISIONS_TITLE));
    EXPECT_TRUE(script::Hidden(MAIN_DIALOG, ID_BATCH_PROGRESS)) << "one run: no batch bar";
    EXPECT_TRUE(script::Hidden(MAIN_DIALOG, ID_DIFFUSION_CAPTION));
    EXPECT_FALSE(script::Hidden(MAIN_DIALOG, ID_RUN_PROGRESS));
    EXPECT_FALSE(script::Hidden(MAIN_DIALOG, ID_TIME_REMAINING));
    EXPECT_FALSE(script::Hidden(MAIN_DIALOG, ID_STOP));
    EXPECT_EQ(script::Focus(MAIN_DIALOG), ID_STOP);
    for (const int id : MAIN_BUTTONS)
      EXPECT_TRUE(script::Hidden(MAIN_DIALOG, id)) << id;
    EXPECT_EQ(script::Text(MAIN_DIALOG, ID_FIELD_VALUE), "100.00");
    EXPECT_EQ(script::Text(MAIN_DIALOG, ID_ENERGY_VALUE), "2.00000");
    EXPECT_EQ(script::Text(MAIN_DIALOG, ID_POWER_VALUE), "0.50000");
    EXPECT_EQ(script::Text(MAIN_DIALOG, ID_POWER_ERROR), "0.05000");
    EXPECT_EQ(script::Progress(MAIN_DIALOG, ID_RUN_PROGRESS), 500); // P2 = 10/20
  });
  RunTest::Chunks(20);
  script::Check([this] {
    EXPECT_EQ(engine_.ModesOf(1), (std::vector<int>{ 1, 0 })) << "two chunks meet [1] AND [2]";
    EXPECT_EQ(tables::runCount, 1);
    EXPECT_EQ(lastExecutedRun, 1);
    EXPECT_EQ(FieldOfRun(1), 100.0);
    EXPECT_EQ(script::Items(MAIN_DIALOG, ID_RUN_LIST), RunLines());
    EXPECT_EQ(RunLines()[0], "R1    100. Td    2.00 eV");
    EXPECT_EQ(script::SelectedItems(MAIN_DIALOG, ID_RUN_LIST), std::vector<int>{ 1 });
    EXPECT_GE(tables::resultTable[1][tables::RQ_RUN_TIME], 0.0);
    EXPECT_EQ(Visible(RUNNING_PANEL), std::vector<int>{}) << "the panel is hidden again";
    EXPECT_FALSE(script::Hidden(MAIN_DIALOG, ID_COLLISION_LIST));
    EXPECT_FALSE(script::Hidden(MAIN_DIALOG, ID_RESUME_LAST));
  });
  ExitAndRun();
}

TEST_F(RunDriverTest, SeriesOfThreeRunsWithBothProgressBars)
{
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Choose(PAGE_MAIN, ID_SERIES_PROGRESSION, SERIES_LINEAR);
  script::Type(PAGE_MAIN, ID_SERIES_FIRST, "10");
  script::Type(PAGE_MAIN, ID_SERIES_LAST, "30");
  script::Type(PAGE_MAIN, ID_SERIES_COUNT, "3");
  script::Click(RUN_DIALOG, ID_OK);
  // Each run takes two chunks; one check after every chunk.
  const int batch_bar[] = { 0, 0, 1, 1, 2, 2 };
  const int run_bar[] = { 500, 1000, 500, 1000, 500, 1000 };
  const char* field[] = { "10.000", "10.000", "20.000", "20.000", "30.000", "30.000" };
  for (int chunk = 0; chunk < 6; ++chunk) {
    script::Check([=] {
      SCOPED_TRACE(chunk);
      EXPECT_FALSE(script::Hidden(MAIN_DIALOG, ID_BATCH_PROGRESS));
      EXPECT_EQ(script::Progress(MAIN_DIALOG, ID_BATCH_PROGRESS), batch_bar[chunk]);
      EXPECT_EQ(script::Progress(MAIN_DIALOG, ID_RUN_PROGRESS), run_bar[chunk]);
      EXPECT_EQ(script::Text(MAIN_DIALOG, ID_FIELD_VALUE), field[chunk]);
      EXPECT_EQ(script::Text(MAIN_DIALOG, ID_TIME_REMAINING).size(), 8u);
      // The list shows the runs that have ended so far.
      EXPECT_EQ(static_cast<int>(script::Items(MAIN_DIALOG, ID_RUN_LIST).size()), chunk / 2);
    });
    RunTest::Chunks(1);
  }
  script::Check([this] {
    EXPECT_EQ(engine_.RunsStarted(), (std::vector<int>{ 1, 2, 3 }));
    EXPECT_EQ(tables::runCount, 3);
    EXPECT_EQ(script::SelectedItems(MAIN_DIALOG, ID_RUN_LIST), (std::vector<int>{ 1, 2, 3 }));
    EXPECT_EQ(FieldOfRun(2), 20.0);
    EXPECT_EQ(lastExecutedRun, 3);
  });
  ExitAndRun();
}

TEST_F(RunDriverTest, StopDuringRunSevenOfASeriesAtSlotsFiveToFourteen)
{
  StartWith([] {
    testing::FakeSpecies(1);
    testing::FakeRuns(4);
  });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Choose(PAGE_MAIN, ID_SERIES_PROGRESSION, SERIES_LINEAR);
  script::Type(PAGE_MAIN, ID_SERIES_COUNT, "10");
  script::Click(RUN_DIALOG, ID_OK);
  RunTest::Chunks(4); // runs 5 and 6, two chunks each
  script::Check([] {
    EXPECT_EQ(tables::runCount, 6);
    EXPECT_EQ(script::Progress(MAIN_DIALOG, ID_BATCH_PROGRESS), 2);
  });
  script::Click(MAIN_DIALOG, ID_STOP); // taken after the first chunk of run 7
  script::Check([this] {
    EXPECT_EQ(engine_.RunsStarted(), (std::vector<int>{ 5, 6, 7 }));
    EXPECT_EQ(engine_.ModesOf(7), std::vector<int>{ 1 });
    EXPECT_EQ(tables::runCount, 7);
    EXPECT_EQ(RunLines().size(), 7u);
    EXPECT_EQ(RunLines()[6].substr(0, 3), "R7 ");
    EXPECT_EQ(lastExecutedRun, 7);
    // The unexecuted runs keep their slots and flags beyond the count.
    EXPECT_EQ(FieldOfRun(14), 1000.0);
    EXPECT_EQ(tables::runSelection[14], 1);
    EXPECT_EQ(Visible(RUNNING_PANEL), std::vector<int>{});
  });
  ExitAndRun();
}

TEST_F(RunDriverTest, HeldRunIgnoresTheCriterionAndOtherEventsUntilStop)
{
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Click(RUN_DIALOG, ID_OK); // "Don't stop single runs" ticked by default
  script::Check([] {
    for (const int id : { ID_RUN_PROGRESS, ID_TIME_REMAINING, ID_TIME_CAPTION, ID_BATCH_PROGRESS })
      EXPECT_TRUE(script::Hidden(MAIN_DIALOG, id)) << id;
  });
  script::Close(0); // dropped: the program cannot be left while a run executes
  RunTest::Chunks(5);
  script::Select(MAIN_DIALOG, ID_RUN_LIST, {}); // dropped too
  script::Click(MAIN_DIALOG, ID_STOP);
  script::Check([this] {
    EXPECT_EQ(engine_.ModesOf(1).size(), 8u);
    EXPECT_EQ(tables::runCount, 1);
    EXPECT_TRUE(script::WindowIsOpen(0));
  });
  ExitAndRun();
}

TEST_F(RunDriverTest, StopIsTakenBeforeTheEventsQueuedAheadOfIt)
{
  StartWith([] {
    testing::FakeSpecies(1);
    testing::FakeRuns(2);
  });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Click(RUN_DIALOG, ID_OK); // a held run: only "Stop" ends it
  // While the first chunk runs, the user clicks twice in the run list and then on "Stop".
  script::Check([] {
    kit::UserSetSelection(MAIN_DIALOG, ID_RUN_LIST, { 1, 0 });
    kit::UserSetSelection(MAIN_DIALOG, ID_RUN_LIST, { 0, 1 });
    ASSERT_TRUE(kit::UserClickButton(MAIN_DIALOG, ID_STOP));
    ASSERT_EQ(script::QueuedEvents(), 3);
  });
  script::Idle(1);
  script::Check([this] {
    EXPECT_EQ(engine_.ModesOf(3), std::vector<int>{ 1 }) << "Stop ends the run after its chunk";
    EXPECT_EQ(tables::runCount, 3);
    EXPECT_EQ(script::QueuedEvents(), 0) << "the clicks before it are dropped";
  });
  ExitAndRun();
}

// A chunk that would not end by itself ends at the run-time limit, and the limit then ends the
// run (the real clock: a limit of 1 s).
TEST_F(RunDriverTest, RunTimeLimitEndsAChunkThatWouldNotEnd)
{
  engine_.relaxationPerChunk = 0;
  engine_.untilStopDue = true;
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_NUMERICS);
  script::Type(PAGE_NUMERICS, ID_RUN_TIME_LIMIT, "1");
  ConfirmRunDialog(0);
  RunTest::Chunks(3);
  script::Check([this] {
    EXPECT_EQ(tables::runCount, 1);
    // The clock of the run time and the engine's clock may part by a millisecond.
    EXPECT_LE(engine_.ModesOf(1).size(), 2u);
    EXPECT_GE(tables::resultTable[1][tables::RQ_RUN_TIME], 1.0);
    EXPECT_LT(tables::resultTable[1][tables::RQ_RUN_TIME], 20.0) << "the chunk ran to its end";
  });
  ExitAndRun();
}

TEST_F(RunDriverTest, ResumeLastContinuesTheLastRunUntilStop)
{
  StartWith([] {
    testing::FakeSpecies(1);
    testing::FakeRuns(2);
  });
  // Nothing executed yet: "Resume last" does nothing.
  script::Click(MAIN_DIALOG, ID_RESUME_LAST);
  script::Check([this] { EXPECT_TRUE(engine_.calls.empty()); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  ConfirmRunDialog(0);
  RunTest::Chunks(2);
  script::Check([this] {
    EXPECT_EQ(engine_.ModesOf(3), (std::vector<int>{ 1, 0 }));
    EXPECT_EQ(lastExecutedRun, 3);
  });
  script::Select(MAIN_DIALOG, ID_RUN_LIST, { 1 });
  script::Click(MAIN_DIALOG, ID_RESUME_LAST);
  RunTest::Chunks(3); // the criterion is met all along, yet the run goes on
  script::Click(MAIN_DIALOG, ID_STOP);
  script::Check([this] {
    EXPECT_EQ(engine_.ModesOf(3), (std::vector<int>{ 1, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(engine_.RunsStarted(), std::vector<int>{ 3 }) << "no new set-up";
    EXPECT_EQ(engine_.chunks[3], 6);
    EXPECT_EQ(script::SelectedItems(MAIN_DIALOG, ID_RUN_LIST), std::vector<int>{ 3 });
  });
  ExitAndRun();
}

TEST_F(RunDriverTest, ResumeLastFollowsItsRunThroughDeleteAndInsertAndForgetsItWhenDeleted)
{
  StartWith([] {
    testing::FakeSpecies(1);
    testing::FakeRuns(2);
  });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  ConfirmRunDialog(0);
  RunTest::Chunks(2); // run 3 executed
  // Delete run 1: run 3 is now at slot 2.
  script::Select(MAIN_DIALOG, ID_RUN_LIST, { 1 });
  script::Click(MAIN_DIALOG, ID_DELETE_RUN);
  script::Check([] { EXPECT_EQ(lastExecutedRun, 2); });
  // Insert before it: it moves on to slot 3 while the run dialog is open, and back to slot 2
  // when Cancel removes the inserted slot again.
  script::Select(MAIN_DIALOG, ID_RUN_LIST, { 1 });
  script::Click(MAIN_DIALOG, ID_INSERT_RUN);
  script::Check([] { EXPECT_EQ(lastExecutedRun, 3); });
  script::Click(RUN_DIALOG, ID_CANCEL);
  script::Check([] { EXPECT_EQ(lastExecutedRun, 2); });
  script::Click(MAIN_DIALOG, ID_RESUME_LAST);
  RunTest::Chunks(1);
  script::Click(MAIN_DIALOG, ID_STOP);
  script::Check([this] {
    EXPECT_EQ(engine_.calls.back().run, 2);
    EXPECT_EQ(engine_.calls.back().mode, 0);
  });
  // Delete it: "Resume last" then continues nothing.
  script::Select(MAIN_DIALOG, ID_RUN_LIST, { 2 });
  script::Click(MAIN_DIALOG, ID_DELETE_RUN);
  script::Check([this] {
    EXPECT_EQ(lastExecutedRun, 0);
    engine_.calls.clear();
  });
  script::Click(MAIN_DIALOG, ID_RESUME_LAST);
  script::Check([this] { EXPECT_TRUE(engine_.calls.empty()); });
  ExitAndRun();
}

TEST_F(RunDriverTest, InsertedRunAloneIsExecuted)
{
  StartWith([] {
    testing::FakeSpecies(1);
    testing::FakeRuns(10);
  });
  script::Select(MAIN_DIALOG, ID_RUN_LIST, { 3 });
  script::Click(MAIN_DIALOG, ID_INSERT_RUN);
  script::Check([] {
    // The inserted slot's averaged conditions; a single run, no progression to choose.
    EXPECT_EQ(script::Text(PAGE_MAIN, ID_FIELD_N), "25.0000");
    EXPECT_TRUE(script::Hidden(PAGE_MAIN, ID_SERIES_PROGRESSION));
    EXPECT_TRUE(script::Hidden(PAGE_MAIN, ID_SERIES_FIRST));
    EXPECT_EQ(tables::seriesProgression, SERIES_SINGLE);
  });
  ConfirmRunDialog(0);
  RunTest::Chunks(2);
  script::Check([this] {
    EXPECT_EQ(engine_.RunsStarted(), std::vector<int>{ 3 });
    EXPECT_EQ(tables::runCount, 11);
    EXPECT_EQ(RunLines().size(), 11u);
    EXPECT_EQ(script::Items(MAIN_DIALOG, ID_RUN_LIST).size(), 11u);
    EXPECT_EQ(script::SelectedItems(MAIN_DIALOG, ID_RUN_LIST), std::vector<int>{ 3 });
    EXPECT_EQ(FieldOfRun(3), 25.0);
    EXPECT_EQ(FieldOfRun(4), 30.0);
  });
  ExitAndRun();
}

TEST_F(RunDriverTest, RunOverMidnightGetsItsTimeInSinglePrecision)
{
  // The batch and the run start at 23:59:50; every later reading is 00:00:20.
  int readings = 0;
  script::SetClock([&readings] { return readings++ < 2 ? Ms(23, 59, 50) : Ms(0, 0, 20); });
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  ConfirmRunDialog(0);
  RunTest::Chunks(2);
  script::Check([] {
    EXPECT_EQ(tables::resultTable[1][tables::RQ_RUN_TIME], 30.000001907348633);
    // After the second chunk: progress 1, so F = 1 and nothing remains.
    EXPECT_EQ(script::Text(MAIN_DIALOG, ID_TIME_REMAINING), "00:00:00");
  });
  ExitAndRun();
}

TEST_F(RunDriverTest, RunTimeLimitEndsARunWithoutResults)
{
  // A second per clock reading and a limit of 3 s: [3] ends the run whatever [1] and [2] say.
  int now = Ms(10, 0, 0);
  script::SetClock([&now] { return now += 1000; });
  engine_.relaxationPerChunk = 0;
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_NUMERICS);
  script::Type(PAGE_NUMERICS, ID_RUN_TIME_LIMIT, "3");
  ConfirmRunDialog(0);
  script::Check([] {
    // First chunk: 1 s of 3 s run time, 2 s of batch time, so F = 1/3 and 4 s remain.
    EXPECT_EQ(script::Progress(MAIN_DIALOG, ID_RUN_PROGRESS), 333);
    EXPECT_EQ(script::Text(MAIN_DIALOG, ID_TIME_REMAINING), "00:00:04");
  });
  RunTest::Chunks(10);
  script::Check([this] {
    EXPECT_EQ(engine_.ModesOf(1).size(), 3u);
    EXPECT_EQ(tables::runCount, 1);
  });
  ExitAndRun();
}

TEST_F(RunDriverTest, NoProgressShowsNoTimeEstimate)
{
  engine_.relaxationPerChunk = 0;
  script::SetClock([] { return Ms(9, 0, 0); });
  StartWith([] { testing::FakeSpecies(1); });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  ConfirmRunDialog(0);
  script::Check([] {
    EXPECT_EQ(script::Progress(MAIN_DIALOG, ID_RUN_PROGRESS), 0);
    EXPECT_EQ(script::Text(MAIN_DIALOG, ID_TIME_REMAINING), NO_TIME_ESTIMATE);
  });
  script::Click(MAIN_DIALOG, ID_STOP);
  ExitAndRun();
}

// The whole road on the real engine: "Read collisions" with "Browse" to an example gas, "New
// run", OK; chunks run until the run-time limit ends the run.
TEST_F(RunDriverTest, ExampleGasThroughReadCollisionsRunsOnTheEngine)
{
  testing::FakeEngine::Uninstall();
  int now = Ms(10, 0, 0);
  script::SetClock([&now] { return now += 1000; });
  script::AnswerMessageBox("About");
  script::Click(MAIN_DIALOG, ID_READ_COLLISIONS);
  script::Click(collisions::READ_COLLISIONS_DIALOG, collisions::ID_BROWSE);
  script::AnswerFile((testing::ExamplesDir() / "ramp_model.txt").string());
  script::Click(collisions::READ_COLLISIONS_DIALOG, collisions::ID_READ_OK);
  script::Check([] {
    EXPECT_EQ(tables::speciesCount, 1);
    EXPECT_EQ(tables::collisionCount, 2);
    EXPECT_EQ(script::Items(MAIN_DIALOG, ID_COLLISION_LIST).size(), 2u);
    EXPECT_FALSE(script::Hidden(MAIN_DIALOG, ID_NEW_RUN));
  });
  script::Click(MAIN_DIALOG, ID_NEW_RUN);
  script::Check([] { EXPECT_EQ(script::Cell(PAGE_MAIN, ID_MIXTURE, 1, 1), "Ramp"); });
  script::ChooseTab(RUN_DIALOG, ID_PAGES, PAGE_NUMERICS);
  script::Type(PAGE_NUMERICS, ID_RUN_TIME_LIMIT, "2");
  script::Type(PAGE_NUMERICS, ID_PARTICLES, "100");
  ConfirmRunDialog(0);
  RunTest::Chunks(50);
  script::Check([] {
    EXPECT_EQ(tables::runCount, 1);
    EXPECT_EQ(tables::runTable[1][tables::COL_PARTICLE_COUNT], 100.0);
    EXPECT_EQ(tables::runTable[1][tables::MOLE_FRACTION_COLUMN + 1], 1.0);
    EXPECT_EQ(RunLines()[0].substr(0, 13), "R1    100. Td");
    // Clock readings 1 s apart: start, two chunks (1 s, 2 s of 2 s), end.
    EXPECT_EQ(tables::resultTable[1][tables::RQ_RUN_TIME], RunTimeSeconds(3000));
  });
  ExitAndRun();
}

} // namespace
} // namespace zolt::app

// The main program driven through its real main loop by kit scripts.
#include "app/main_window.h"
#include "app/run_dialog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_script.h"
#include "run_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::app {
namespace {

namespace script = kit::script;
namespace fs = std::filesystem;
using testing::FieldOfRun;
using testing::RunLines;
using testing::Visible;

// Adds nothing to testing::MainProgramTest; each test below sets up tables, scripts clicks and
// checks, then ends with ExitAndRun, which runs the program's loop so that the scripted steps
// happen inside it.
class MainWindowTest : public testing::MainProgramTest
{};

//! `n` runs with electric fields 10, 20, ... Td and one loaded process and species.
void LoadRuns(int n)
{
  // The tables are filled directly rather than read from a file; the main lists show them only
  // after the two Refill calls at the end.
  tables::collisionCount = 1;
  tables::speciesCount = 1;
  tables::collisions[1].collisionLabel.Assign("Ar  Elastic");
  tables::runCount = n;
  for (int k = 1; k <= n; ++k) {
    // With n = 5 the fields are 10, 20, 30, 40 and 50 Td and the mean energies are 1 to 5, so a
    // test can tell from either value which run ended up in which slot.
    tables::runTable[k][tables::COL_ELECTRIC_FIELD_N] = 10.0 * k;
    tables::resultTable[k][tables::RQ_MEAN_ENERGY] = k;
    // No run starts selected, so the tests' selections come only from script::Select.
    tables::runSelection[k] = 0;
    // Builds run k's list line from the row just written, so it must come after that row's values.
    tables::FormatRunListLine(k);
  }
  RefillCollisionList();
  RefillRunList();
}

TEST_F(MainWindowTest, StartUpShowsTheAboutBoxOnceAndHidesTheRunningPanel)
{
  // Whatever an earlier use left in the tables, start-up begins empty.
  tables::collisionCount = 4;
  tables::speciesCount = 2;
  tables::runCount = 3;
  tables::species[2].rotLevelCount = 7;
  tables::species[5].speciesNotes.Assign("old notes");
  tables::particleMass = 1.0;
  tables::particleCharge = 2.0;

  // The answer is queued before the loop runs and is used when the About box appears.
  script::AnswerMessageBox("About");
  script::Check([] {
    EXPECT_EQ(script::MessageBoxes().size(), 1u) << "the About box comes before the first wait";
    EXPECT_EQ(script::WindowTitleOf(0), "ZOLT");
    EXPECT_EQ(script::CurrentDialog(), MAIN_DIALOG);
    EXPECT_EQ(script::ImageOf(MAIN_DIALOG, ID_ABOUT), ABOUT_BITMAP);
    for (const int id : RUNNING_PANEL)
      EXPECT_TRUE(script::Hidden(MAIN_DIALOG, id)) << id;
    EXPECT_FALSE(script::Hidden(MAIN_DIALOG, ID_COLLISION_LIST));
    EXPECT_FALSE(script::Hidden(MAIN_DIALOG, ID_RUN_LIST));
    EXPECT_EQ(Visible(MAIN_BUTTONS), (std::vector<int>{ ID_READ_COLLISIONS, ID_EXIT, ID_ABOUT }));
    EXPECT_EQ(tables::collisionCount, 0);
    EXPECT_EQ(tables::speciesCount, 0);
    EXPECT_EQ(tables::runCount, 0);
    EXPECT_EQ(tables::species[2].rotLevelCount, 0);
    EXPECT_TRUE(tables::species[5].speciesNotes.IsBlank());
    // The electron mass in kilograms, with the charge of -1 below, is the particle that start-up
    // restores.
    EXPECT_EQ(tables::particleMass, 9.109383701528e-31);
    EXPECT_EQ(tables::particleCharge, -1);
    EXPECT_FALSE(tables::resultLabels[1].IsBlank());
    EXPECT_FALSE(tables::parameterLabels[20].IsBlank());
  });
  // The scripted steps run inside this call, so the assertions after it see the state at exit.
  ExitAndRun();
  EXPECT_EQ(script::MessageBoxes().size(), 1u);
  EXPECT_EQ(script::MessageBoxes()[0].title, "About");
  // The settings file is written as the program exits.
  EXPECT_TRUE(fs::exists("zolt.ini"));
}

TEST_F(MainWindowTest, ButtonsAreHiddenNeverGreyedForEachCombinationOfProcessesAndRuns)
{
  const std::vector<int> always{ ID_READ_COLLISIONS, ID_EXIT, ID_ABOUT };
  const std::vector<int> with_processes{
    ID_READ_COLLISIONS,  ID_EXIT,      ID_NEW_RUN, ID_PLOT_CROSS_SECTIONS,
    ID_CLEAR_COLLISIONS, ID_SAVE_DATA, ID_ABOUT
  };
  // With both processes and runs present, every main button is expected to show.
  std::vector<int> all(std::begin(MAIN_BUTTONS), std::end(MAIN_BUTTONS));
  const struct
  {
    int processes, runs;
    std::vector<int> shown; // in the order of MAIN_BUTTONS
  } cases[] = {
    { 0, 0, always },
    { 0, 3, always },
    { 2, 0, with_processes },
    { 2, 3, all },
  };
  // Runs without processes show only the three fixed buttons, the same as an empty program.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.processes << " processes, " << c.runs << " runs");
    // MAIN_BUTTONS order: Read, Exit, New, Clear runs, Plot cs, Clear coll, Results, ...
    std::vector<int> expected;
    for (const int id : MAIN_BUTTONS)
      if (std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end())
        expected.push_back(id);
    StartWith([&] {
      tables::collisionCount = c.processes;
      tables::runCount = c.runs;
    });
    script::Check([&] {
      EXPECT_EQ(Visible(MAIN_BUTTONS), expected);
      // A button that does not apply is hidden; none may be left disabled.
      for (const int id : MAIN_BUTTONS)
        EXPECT_NE(script::State(MAIN_DIALOG, id), kit::FieldDisabled) << id;
    });
    ExitAndRun();
    // MainButtonShown is checked against the same table of cases, without going through the
    // window.
    for (const int id : MAIN_BUTTONS)
      EXPECT_EQ(MainButtonShown(id, c.processes, c.runs),
                std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end())
        << id;
  }
}

TEST_F(MainWindowTest, DeleteRunDeletesEverySelectedRunAndRenumbersTheRest)
{
  StartWith([] { LoadRuns(5); });
  // Runs 1 and 3 remain, so the new slots hold fields 10 and 30 Td and slot 2 has mean energy 3.
  script::Select(MAIN_DIALOG, ID_RUN_LIST, { 2, 4, 5 });
  script::Click(MAIN_DIALOG, ID_DELETE_RUN);
  script::Check([] {
    EXPECT_EQ(tables::runCount, 2);
    EXPECT_EQ(FieldOfRun(1), 10);
    EXPECT_EQ(FieldOfRun(2), 30);
    EXPECT_EQ(tables::resultTable[2][tables::RQ_MEAN_ENERGY], 3); // results move with their runs
    EXPECT_EQ(script::Items(MAIN_DIALOG, ID_RUN_LIST), RunLines());
    // The list line of the run that was R3 now begins "R2 ".
    EXPECT_EQ(RunLines()[1].substr(0, 3), "R2 ");
    EXPECT_TRUE(script::SelectedItems(MAIN_DIALOG, ID_RUN_LIST).empty());
    EXPECT_EQ(tables::runSelection[1] + tables::runSelection[2], 0);
    // Deleting shows the buttons of a non-empty list again at once.
    EXPECT_FALSE(script::Hidden(MAIN_DIALOG, ID_DELETE_RUN));
  });
  ExitAndRun();
}

//! Every table's rows and the list lines of slots 1..`slotCount`.
struct TablesSnapshot
{
  // One record per slot, copied out by SaveRunSlot; lines holds the padded list line of the same
  // slot.
  std::vector<std::unique_ptr<tables::RunSlotRecord>> records;
  std::vector<std::string> lines;

  static TablesSnapshot Take(int slotCount)
  {
    TablesSnapshot t;
    for (int k = 1; k <= slotCount; ++k) {
      t.records.push_back(std::make_unique<tables::RunSlotRecord>());
      tables::SaveRunSlot(k, *t.records.back());
      t.lines.push_back(tables::runListLines[k].Padded());
    }
    return t;
  }

  //! The first slot that differs from `other`, 0 when none does.
  int FirstDifference(const TablesSnapshot& other) const
  {
    // Both snapshots must come from Take with the same slot count, because records[k] of other is
    // read without a bounds check.
    for (std::size_t k = 0; k < records.size(); ++k)
      if (std::memcmp(records[k].get(), other.records[k].get(), sizeof(tables::RunSlotRecord)) !=
            0 ||
          lines[k] != other.lines[k])
        return static_cast<int>(k) + 1;
    return 0;
  }
};

// Insertion goes before the first selected run, or before the last run when none is selected. For
// example, with {2, 3} selected the new slot 2 gets (10 + 20) / 2 = 15 Td, and with none it gets
// slot 4 = 35 Td.
TEST_F(MainWindowTest, InsertRunOpensASlotThatCancelRemovesAgain)
{
  const struct
  {
    std::vector<int> selected;
    int position;
    bool escape; // Escape in place of the Cancel button
  } cases[] = { { {}, 4, false }, { { 2, 3 }, 2, true }, { { 1 }, 1, false } };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    StartWith([] {
      LoadRuns(4);
      // Slots 5 and 6 lie past the four listed runs; including them in the snapshot shows that
      // Cancel also puts back the slot that the insertion overwrote.
      for (int k = 1; k <= 5; ++k) { // slot 5, past the list, holds a run of an earlier list
        tables::rateCoefficients[k][1][1] = 0.1 * k;
        tables::edfTable[k][3][2] = k;
      }
      tables::runTable[5][tables::COL_ELECTRIC_FIELD_N] = 999.0;
      tables::runListLines[5].Assign("an earlier list's R5");
    });
    script::Select(MAIN_DIALOG, ID_RUN_LIST, c.selected);
    TablesSnapshot before;
    // Taken inside Check, so the snapshot follows the selection the loop has just applied.
    script::Check([&] { before = TablesSnapshot::Take(6); });
    script::Click(MAIN_DIALOG, ID_INSERT_RUN);
    script::Check([&] {
      // The run dialog shows the new slot; the last run moved up by one.
      EXPECT_EQ(tables::runCount, 5);
      EXPECT_EQ(FieldOfRun(5), 40);
      if (c.position > 1) { // an inserted slot averages its neighbours
        EXPECT_EQ(FieldOfRun(c.position), 10.0 * (c.position - 1) + 5.0);
      }
    });
    // The main list may change meanwhile; Cancel gives the old selection back.
    script::Select(MAIN_DIALOG, ID_RUN_LIST, { 3 });
    if (c.escape)
      script::PressEscape(RUN_DIALOG);
    else
      script::Click(RUN_DIALOG, ID_CANCEL);
    script::Check([&] {
      EXPECT_EQ(tables::runCount, 4);
      // 0 means every table row and list line of slots 1 to 6 equals the snapshot taken before the
      // insertion.
      EXPECT_EQ(TablesSnapshot::Take(6).FirstDifference(before), 0);
      EXPECT_EQ(script::Items(MAIN_DIALOG, ID_RUN_LIST), RunLines());
      EXPECT_EQ(script::SelectedItems(MAIN_DIALOG, ID_RUN_LIST), c.selected);
      for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(tables::runSelection[k],
                  std::count(c.selected.begin(), c.selected.end(), k) == 1 ? 1 : 0)
          << k;
    });
    ExitAndRun();
  }
}

TEST_F(MainWindowTest, InsertRunIntoAFullTableChangesNothing)
{
  StartWith([] {
    LoadRuns(3);
    // The count claims a full table although only three rows hold runs; the insertion must then
    // leave the count and the button as they were.
    tables::runCount = tables::MAX_RUNS;
  });
  script::Click(MAIN_DIALOG, ID_INSERT_RUN);
  script::Check([] {
    EXPECT_EQ(tables::runCount, tables::MAX_RUNS);
    EXPECT_FALSE(script::Hidden(MAIN_DIALOG, ID_INSERT_RUN));
  });
  ExitAndRun();
}

TEST_F(MainWindowTest, ClearRunsEmptiesTheListButKeepsTheTables)
{
  StartWith([] { LoadRuns(3); });
  script::Click(MAIN_DIALOG, ID_CLEAR_RUNS);
  script::Check([] {
    EXPECT_EQ(tables::runCount, 0);
    EXPECT_TRUE(script::Items(MAIN_DIALOG, ID_RUN_LIST).empty());
    // Only the count is reset: row 3 still holds 30 Td and row 2 mean energy 2.
    EXPECT_EQ(FieldOfRun(3), 30);
    EXPECT_EQ(tables::resultTable[2][tables::RQ_MEAN_ENERGY], 2);
    EXPECT_TRUE(script::Hidden(MAIN_DIALOG, ID_DELETE_RUN));
    EXPECT_FALSE(script::Hidden(MAIN_DIALOG, ID_NEW_RUN));
  });
  ExitAndRun();
}

TEST_F(MainWindowTest, ClearCollisionsEmptiesProcessesSpeciesAndRuns)
{
  StartWith([] {
    LoadRuns(2);
    tables::speciesCount = 2;
    tables::species[1].rotLevelCount = 3;
    tables::species[1].speciesNotes.Assign("file.dat");
  });
  script::Click(MAIN_DIALOG, ID_CLEAR_COLLISIONS);
  script::Check([] {
    EXPECT_EQ(tables::collisionCount, 0);
    EXPECT_EQ(tables::speciesCount, 0);
    EXPECT_EQ(tables::runCount, 0);
    EXPECT_EQ(tables::species[1].rotLevelCount, 0);
    EXPECT_TRUE(tables::species[1].speciesNotes.IsBlank());
    EXPECT_TRUE(script::Items(MAIN_DIALOG, ID_COLLISION_LIST).empty());
    EXPECT_TRUE(script::Items(MAIN_DIALOG, ID_RUN_LIST).empty());
    EXPECT_EQ(Visible(MAIN_BUTTONS), (std::vector<int>{ ID_READ_COLLISIONS, ID_EXIT, ID_ABOUT }));
    EXPECT_EQ(FieldOfRun(2), 20); // no table is erased
  });
  ExitAndRun();
}

TEST_F(MainWindowTest, ReadCollisionsThatLoadsNothingRefillsNeitherList)
{
  StartWith([] {
    LoadRuns(2);
    // Items the lists would lose if they were refilled.
    kit::WDialogPutMenu(ID_RUN_LIST, std::vector<std::string>{ "kept" }, 0);
  });
  script::Click(MAIN_DIALOG, ID_READ_COLLISIONS);
  script::Click(110, 2); // "Cancel" of the read dialog
  script::Check([] {
    EXPECT_EQ(script::Items(MAIN_DIALOG, ID_RUN_LIST), std::vector<std::string>{ "kept" });
    EXPECT_EQ(script::CurrentDialog(), MAIN_DIALOG);
  });
  ExitAndRun();
}

TEST_F(MainWindowTest, CloseRequestOfTheRootWindowExitsAndWritesTheSettings)
{
  int child = 0;
  script::AnswerMessageBox("About");
  script::Check([&] {
    // Set inside the running loop, so the settings written at exit carry 17.
    tables::seriesRunCount = 17;
    child = kit::WindowOpenChild(519, 10, 10, 0, "Child");
  });
  // Closing the child window leaves the program running; only closing root window 0 ends the loop.
  script::Close(1);
  script::Check([&] { EXPECT_FALSE(script::WindowIsOpen(child)); });
  script::Close(0);
  EXPECT_TRUE(script::Run([] { MainWindowLoop(); }));
  ASSERT_TRUE(fs::exists("zolt.ini"));
  // Reset before loading, so a value of 17 can only come from the file.
  tables::seriesRunCount = 1;
  tables::LoadSettings();
  EXPECT_EQ(tables::seriesRunCount, 17);
}

TEST_F(MainWindowTest, HideMainButtonsHidesAllFourteen)
{
  StartWith([] { LoadRuns(1); });
  script::Check([] {
    // With one process and one run, all fourteen main buttons show.
    EXPECT_EQ(Visible(MAIN_BUTTONS).size(), 14u);
    HideMainButtons();
    EXPECT_TRUE(Visible(MAIN_BUTTONS).empty());
    // Exit is set back to enabled after the buttons are hidden, before ExitAndRun ends the loop.
    kit::WDialogFieldState(ID_EXIT, kit::FieldEnabled);
  });
  ExitAndRun();
}

} // namespace
} // namespace zolt::app

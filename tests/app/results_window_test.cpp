// The results window driven through the real main loop by kit scripts.
#include "app/results_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "kit/kit.h"
#include "kit/kit_model.h"
#include "kit/kit_script.h"
#include "run_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"

namespace zolt::app {
namespace {

namespace script = kit::script;

// The kit model keeps the root window at index 0, so the results window, as the only child open,
// is read at index 1 for its title, geometry and open state.
constexpr int DATA_WINDOW = 1; // the first child window

// The results page and the error-percent box keep their values from one opening of the window to
// the next (PageAndPercentStateSurviveTheWindow). Resetting them before each test keeps a page or
// percent setting left by one test from changing the rows and error column that another test
// expects.
class ResultsWindowTest : public testing::MainProgramTest
{
protected:
  void SetUp() override
  {
    MainProgramTest::SetUp();
    resultsPage = PAGE_TRANSPORT; // as at program start
    resultsPercent = 1;
  }
};

//! `species` gases with one elastic process each and `runs` runs of 10, 20, ... Td whose only
//! non-zero result is the mean energy k of run k.
void LoadRuns(int species, int runs)
{
  // The result rows 1..runs are zeroed before FakeRuns fills them. Otherwise a value written by an
  // earlier test, such as a velocity or a status, would add rows to the transport page.
  testing::FakeSpecies(species);
  for (int k = 1; k <= runs; ++k)
    std::fill(std::begin(tables::resultTable[k]), std::end(tables::resultTable[k]), 0.0);
  testing::FakeRuns(runs);
}

//! The run whose line titles the results window.
int ShownRun()
{
  // Compares the data window's title with each trimmed run-list line, 1..runCount, and returns the
  // first match. It returns 0 when no line matches, so a 0 in a failure message means the title
  // named no run.
  const std::string title = script::WindowTitleOf(DATA_WINDOW);
  for (int k = 1; k <= tables::runCount; ++k)
    if (tables::runListLines[k].Trimmed() == title)
      return k;
  return 0;
}

std::string Cell(int column, int row)
{
  // Grid cells come back padded with blanks, and trimming lets the tests compare them with
  // "1.0000" or "". The tests read column 1 as the label, column 2 as the value and column 3 as
  // the error.
  return std::string(text::TrimBlanks(script::Cell(RESULTS_DIALOG, ID_RESULTS_GRID, column, row)));
}

int Rows()
{
  return script::GridRowCount(RESULTS_DIALOG, ID_RESULTS_GRID);
}

std::vector<std::string> Labels()
{
  // Collects column 1 of rows 1..Rows(). A page with nothing to list still has one blank row, so
  // it yields { "" } and not an empty vector.
  std::vector<std::string> labels;
  for (int row = 1; row <= Rows(); ++row)
    labels.push_back(Cell(1, row));
  return labels;
}

void OpenResults(std::vector<int> selectedRuns)
{
  // The runs are selected in the main window's run list before Results is clicked, because the
  // window opens on the first selected run.
  script::Select(MAIN_DIALOG, ID_RUN_LIST, std::move(selectedRuns));
  script::Click(MAIN_DIALOG, ID_RESULTS);
}

void CloseResults()
{
  script::Click(RESULTS_DIALOG, ID_CLOSE_RESULTS);
}

TEST_F(ResultsWindowTest, OpensOnTheFirstSelectedRunAndStepsAmongTheSelectedOnes)
{
  // Each case gives the runs selected, the run shown on opening, and a list of button presses with
  // the run expected after each. With { 2, 5 }, Previous on run 2 and Next on run 5 leave the run
  // unchanged: stepping stays among the selected runs and does not wrap. With nothing selected,
  // only run 1 is reachable.
  const struct
  {
    std::vector<int> selected;
    int opened;
    std::vector<std::pair<int, int>> steps; // button, run shown afterwards
  } cases[] = {
    { {}, 1, { { ID_NEXT_RUN, 1 }, { ID_LAST_RUN, 1 } } },
    { { 2, 5 },
      2,
      { { ID_PREVIOUS_RUN, 2 },
        { ID_FIRST_RUN, 2 },
        { ID_NEXT_RUN, 5 },
        { ID_NEXT_RUN, 5 },
        { ID_LAST_RUN, 5 },
        { ID_PREVIOUS_RUN, 2 },
        { ID_LAST_RUN, 5 } } },
    { { 2, 3, 5 },
      2,
      { { ID_LAST_RUN, 5 },
        { ID_FIRST_RUN, 2 },
        { ID_NEXT_RUN, 3 },
        { ID_NEXT_RUN, 5 },
        { ID_PREVIOUS_RUN, 3 },
        { ID_FIRST_RUN, 2 } } },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.selected.size() << " runs selected");
    // Each case runs its own session from StartWith to ExitAndRun, so its selection and window do
    // not carry over from the previous case.
    StartWith([] { LoadRuns(1, 5); });
    OpenResults(c.selected);
    script::Check([&] { EXPECT_EQ(ShownRun(), c.opened); });
    for (const auto& [button, shown] : c.steps) {
      script::Click(RESULTS_DIALOG, button);
      // The failure message names the button, so a wrong step can be found among the several
      // presses of one case.
      script::Check([button, shown] { EXPECT_EQ(ShownRun(), shown) << "after button " << button; });
    }
    CloseResults();
    ExitAndRun();
  }
}

TEST_F(ResultsWindowTest, OpensBesideTheMainWindowAndClosesByItsButtonOrCloseBoxOnly)
{
  StartWith([] { LoadRuns(1, 3); });
  OpenResults({ 2 });
  script::Check([] {
    const kit::Model& m = kit::TheModel();
    const kit::Window& root = m.windows.at(0);
    const kit::Window& data = m.windows.at(DATA_WINDOW);
    EXPECT_EQ(data.flags, RESULTS_WINDOW_FLAGS);
    // Worked example: with the root at x = 0 and 900 wide, the results window starts at 600, two
    // thirds across. Integer division rounds down, so a width of 100 gives 66. The window also
    // shares the root's top and height.
    EXPECT_EQ(data.x, root.x + (2 * root.width) / 3);
    EXPECT_EQ(data.y, root.y);
    EXPECT_EQ(data.height, root.height);
    EXPECT_TRUE(data.defaultWidth) << "the dialog's own width";
    EXPECT_EQ(script::WindowTitleOf(DATA_WINDOW), tables::runListLines[2].Trimmed());
    // While the results window is open, none of the main window's buttons is visible. After
    // closing, the Results button shows again (checked below).
    EXPECT_TRUE(testing::Visible(MAIN_BUTTONS).empty());
    EXPECT_TRUE(script::EventEnabled(kit::EventFieldChanged));
    EXPECT_TRUE(script::EventEnabled(kit::EventFrameMouseDown));
  });
  script::Close(0); // the root window's close box does not end the program meanwhile
  script::Check([] { EXPECT_TRUE(script::WindowIsOpen(DATA_WINDOW)); });
  // Closing through the data window's own close box has the same effect as the Close button. The
  // dialog is unloaded, the field-change and frame-mouse-down events are switched off, and the
  // main dialog is current again.
  script::Close(DATA_WINDOW);
  script::Check([] {
    EXPECT_FALSE(script::WindowIsOpen(DATA_WINDOW));
    EXPECT_FALSE(script::DialogLoaded(RESULTS_DIALOG));
    EXPECT_FALSE(script::EventEnabled(kit::EventFieldChanged));
    EXPECT_FALSE(script::EventEnabled(kit::EventFrameMouseDown));
    EXPECT_EQ(script::CurrentDialog(), MAIN_DIALOG);
    EXPECT_FALSE(script::Hidden(MAIN_DIALOG, ID_RESULTS));
  });
  // Opening again and closing with the button checks the second way of closing as well.
  OpenResults({ 1 });
  CloseResults();
  script::Check([] { EXPECT_FALSE(script::WindowIsOpen(DATA_WINDOW)); });
  ExitAndRun();
}

TEST_F(ResultsWindowTest, PageAndPercentStateSurviveTheWindow)
{
  StartWith([] { LoadRuns(1, 2); });
  OpenResults({});
  script::Check([] {
    EXPECT_EQ(script::Option(RESULTS_DIALOG, ID_PAGE_LIST), PAGE_TRANSPORT);
    EXPECT_EQ(script::Checked(RESULTS_DIALOG, ID_ERROR_PERCENT), 1);
    // The focus starts on the page list.
    EXPECT_EQ(script::Focus(RESULTS_DIALOG), ID_PAGE_LIST);
  });
  // The page and the percent box are changed, and then the window is closed and reopened. Both
  // settings come back as they were left.
  script::Choose(RESULTS_DIALOG, ID_PAGE_LIST, PAGE_RATES);
  script::Tick(RESULTS_DIALOG, ID_ERROR_PERCENT, 0);
  CloseResults();
  OpenResults({});
  script::Check([] {
    EXPECT_EQ(script::Option(RESULTS_DIALOG, ID_PAGE_LIST), PAGE_RATES);
    EXPECT_EQ(script::Checked(RESULTS_DIALOG, ID_ERROR_PERCENT), 0);
    // Rates are listed only for selected processes. With none selected, the page shows its single
    // blank row.
    EXPECT_EQ(Labels(), std::vector<std::string>{ "" }) << "no process selected";
  });
  CloseResults();
  ExitAndRun();
}

TEST_F(ResultsWindowTest, TransportRowsStayAsAtOpeningWhileTheRunFollowsTheSelection)
{
  StartWith([] {
    LoadRuns(1, 5);
    // Run 3 gets a velocity and run 5 a non-relaxed status. Neither run is selected at opening, so
    // at first their rows do not appear.
    tables::resultTable[3][tables::RQ_MEAN_VELOCITY_L] = 2.5e4;
    tables::resultTable[5][tables::RQ_STATUS] = tables::STATUS_NOT_RELAXED;
    tables::resultTable[4][59] = 1.0; // a quantity without a label is never listed
  });
  // The transport rows are fixed from runs 1, 2 and 4, which hold only the mean energy.
  OpenResults({ 1, 2, 4 });
  script::Check([] {
    EXPECT_EQ(ShownRun(), 1);
    EXPECT_EQ(Labels(), std::vector<std::string>{ "Mean energy (eV)" });
    EXPECT_EQ(Cell(2, 1), "1.0000");
  });
  // The window moves to the first run still selected, run 3. Its velocity row still does not
  // appear, because the set of rows was chosen when the window opened.
  script::Select(MAIN_DIALOG, ID_RUN_LIST, { 3, 5 }); // run 1 is no longer selected
  script::Check([] {
    EXPECT_EQ(ShownRun(), 3);
    EXPECT_EQ(Labels(), std::vector<std::string>{ "Mean energy (eV)" });
    EXPECT_EQ(Cell(2, 1), "3.0000");
  });
  CloseResults();
  // Reopened with runs 3 and 5, the rows now cover both: run 3's velocity and run 5's status row,
  // labelled "Error".
  OpenResults({ 3, 5 });
  script::Check([] {
    EXPECT_EQ(Labels(),
              (std::vector<std::string>{ "Mean energy (eV)", "Mean velocity - L (m/s)", "Error" }));
    // The value 2.5e4 in row 2 is shown as "25000.".
    EXPECT_EQ(Cell(2, 2), "25000.");
  });
  script::Click(RESULTS_DIALOG, ID_NEXT_RUN);
  script::Check([] {
    EXPECT_EQ(ShownRun(), 5);
    EXPECT_EQ(Cell(2, 3), "2.0000") << "the run status as a number";
    EXPECT_EQ(Cell(3, 3), "0.000") << "with an error of 0";
  });
  // A click on a window frame re-reads the lists as well: a selection changed without an
  // event of its own is followed.
  script::Check([] {
    // Sets the run list's selection flags directly, with no selection event. Index 3 of the flags
    // is run 4, as the ShownRun check below confirms.
    kit::Control* runs = const_cast<kit::Control*>(kit::FindControl(MAIN_DIALOG, ID_RUN_LIST));
    std::fill(runs->selected.begin(), runs->selected.end(), 0);
    runs->selected[3] = 1;
  });
  // Only this frame click makes the window read the changed list again.
  script::FrameMouseDown(DATA_WINDOW);
  script::Check([] { EXPECT_EQ(ShownRun(), 4); });
  script::Select(MAIN_DIALOG, ID_RUN_LIST, {});
  script::Check([] { EXPECT_EQ(ShownRun(), 1) << "no run selected"; });
  CloseResults();
  ExitAndRun();
}

TEST_F(ResultsWindowTest, ConditionsPageListsTheTwentyConditionsAndTheMixtureOfSeveralGases)
{
  // The long species name is 60 characters. Its mixture row shows "Mole fraction " followed by
  // only the first 50 of them.
  const std::string long_name(60, 'N');
  const struct
  {
    int species;
    std::vector<std::string> mixtureRows;
  } cases[] = {
    { 1, {} },
    { 3,
      { "Mole fraction Gas1", "Mole fraction " + long_name.substr(0, 50), "Mole fraction Gas3" } },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.species << " species");
    StartWith([&] {
      LoadRuns(c.species, 2);
      if (c.species >= 2)
        tables::species[2].speciesName.Assign(long_name);
      // MOLE_FRACTION_COLUMN + 1 holds species 1's fraction in run 2. That fraction appears in row
      // 21 only when there are several species.
      tables::runTable[2][tables::MOLE_FRACTION_COLUMN + 1] = 0.25;
    });
    OpenResults({ 2 });
    script::Choose(RESULTS_DIALOG, ID_PAGE_LIST, PAGE_CONDITIONS);
    script::Check([&] {
      // ASSERT ends this case here if the count differs, so the Cell reads below never go past the
      // grid.
      ASSERT_EQ(Rows(), 20 + static_cast<int>(c.mixtureRows.size()));
      EXPECT_EQ(Cell(1, 1), "Electric field /N (Td)");
      // Run 2's E/N is 20 Td, from the 10, 20, ... Td series that LoadRuns makes.
      EXPECT_EQ(Cell(2, 1), "20.000");
      EXPECT_EQ(Cell(1, 20), "T-direction aligned with B");
      // The conditions page carries no error, so column 3 is blank on every row.
      for (int row = 1; row <= Rows(); ++row)
        EXPECT_EQ(Cell(3, row), "") << row;
      for (std::size_t i = 0; i < c.mixtureRows.size(); ++i)
        EXPECT_EQ(Cell(1, 21 + static_cast<int>(i)), c.mixtureRows[i]);
      if (c.species >= 2) {
        // Species 1's 0.25 in run 2, with five decimals.
        EXPECT_EQ(Cell(2, 21), "0.25000");
      }
    });
    CloseResults();
    ExitAndRun();
  }
}

TEST_F(ResultsWindowTest, ErrorColumnInPercentOfTheValueOrAbsolute)
{
  StartWith([] {
    LoadRuns(1, 1);
    tables::collisions[1].collisionKind = tables::KIND_EXCITATION;
    tables::collisions[1].collisionOutputLabel.Assign("Gas1  Exc");
    tables::collisions[1].collisionSelected = 1;
    RefillCollisionList();
    // The error sits ERROR_OFFSET columns after its quantity.
    tables::resultTable[1][tables::RQ_MEAN_ENERGY] = -10.0;
    tables::resultTable[1][tables::RQ_MEAN_ENERGY + tables::ERROR_OFFSET] = 0.5;
    // The value sits at last index 1 and its error at index 2. The error in percent is 0.1 / -2.0
    // × 100 = -5.000, with the sign kept.
    tables::inverseRates[1][1][1] = -2.0;
    tables::inverseRates[1][1][2] = 0.1;
  });
  OpenResults({ 1 });
  // The error in percent is 0.5 / |-10| × 100 = 5.000.
  script::Check([] { EXPECT_EQ(Cell(3, 1), "5.000") << "relative to the magnitude"; });
  script::Choose(RESULTS_DIALOG, ID_PAGE_LIST, PAGE_INVERSE_RATES);
  script::Check([] { EXPECT_EQ(Cell(3, 1), "-5.000") << "relative to the signed value"; });
  // Unticking switches the error column to absolute values. The setting still holds after the page
  // goes back to transport, which shows 0.50000.
  script::Tick(RESULTS_DIALOG, ID_ERROR_PERCENT, 0);
  script::Check([] { EXPECT_EQ(Cell(3, 1), "0.10000"); });
  script::Choose(RESULTS_DIALOG, ID_PAGE_LIST, PAGE_TRANSPORT);
  script::Check([] {
    EXPECT_EQ(Cell(2, 1), "-10.000");
    EXPECT_EQ(Cell(3, 1), "0.50000");
  });
  CloseResults();
  ExitAndRun();
}

TEST_F(ResultsWindowTest, RatePagesListTheSelectedProcessesAndInverseRatesOnlyLevelTransitions)
{
  StartWith([] {
    LoadRuns(1, 1);
    const struct
    {
      int kind;
      const char* label;
      const char* outputLabel;
    } processes[] = {
      { tables::KIND_ELASTIC, "Ar  Elastic", "" },
      { tables::KIND_EXCITATION, "Ar  Exc 11.5 eV", "Ar Exc11.5" },
      { tables::KIND_VIBRATION, "N2  Vib v1", "N2 v1" },
      { tables::KIND_ROTATION, "N2  Rot 0-2", "N2 J0-2" },
      { tables::KIND_IONIZATION, "Ar  Ion", "" },
      { tables::KIND_DEEXCITATION, "Ar* De-exc", "Ar* Dexc" },
    };
    // There are six processes, one of each kind listed, and process 3 (the vibration) is not
    // selected. The value p · 1e-15 and the error p · 1e-17 give every row an error of 1 %.
    tables::collisionCount = 6;
    for (int p = 1; p <= 6; ++p) {
      tables::collisions[p].collisionKind = processes[p - 1].kind;
      tables::collisions[p].collisionLabel.Assign(processes[p - 1].label);
      tables::collisions[p].collisionOutputLabel.Assign(processes[p - 1].outputLabel);
      tables::collisions[p].collisionSelected = p == 3 ? 0 : 1;
      tables::rateCoefficients[1][p][1] = 1e-15 * p;
      tables::rateCoefficients[1][p][2] = 1e-17 * p;
    }
    RefillCollisionList();
  });
  OpenResults({ 1 });
  script::Choose(RESULTS_DIALOG, ID_PAGE_LIST, PAGE_RATES);
  script::Check([] {
    EXPECT_EQ(Labels(),
              (std::vector<std::string>{
                "Ar  Elastic", "Ar  Exc 11.5 eV", "N2  Rot 0-2", "Ar  Ion", "Ar* De-exc" }));
    // Row 3 is process 4, because process 3 is skipped. Its rate is 4e-15, shown as "0.40000E-14",
    // and its error is 4e-17 / 4e-15 × 100 = 1.000.
    EXPECT_EQ(Cell(2, 3), "0.40000E-14");
    EXPECT_EQ(Cell(3, 3), "1.000");
  });
  script::Choose(RESULTS_DIALOG, ID_PAGE_LIST, PAGE_INVERSE_RATES);
  script::Check([] {
    // Inverse rates list only level transitions, by their output labels. Elastic and ionization
    // are left out here, and the vibration is absent only because it is not selected.
    EXPECT_EQ(Labels(), (std::vector<std::string>{ "Ar Exc11.5", "N2 J0-2", "Ar* Dexc" }));
  });
  script::Select(MAIN_DIALOG, ID_COLLISION_LIST, { 3 }); // the window follows the collision list
  script::Check([] { EXPECT_EQ(Labels(), std::vector<std::string>{ "N2 v1" }); });
  // Selecting only elastic and ionization leaves the inverse-rates page with nothing to list.
  script::Select(MAIN_DIALOG, ID_COLLISION_LIST, { 1, 5 });
  script::Check([] {
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Labels(), std::vector<std::string>{ "" }) << "a page without rows shows a blank row";
    EXPECT_EQ(Cell(2, 1), "");
    EXPECT_EQ(Cell(3, 1), "");
  });
  CloseResults();
  ExitAndRun();
}

TEST_F(ResultsWindowTest, GridShowsAtMostAThousandRows)
{
  StartWith([] {
    LoadRuns(1, 1);
    // Every process slot is an elastic process labelled P1, P2, ..., and all are selected. The
    // grid then holds 1000 rows, ending with process 1000.
    tables::collisionCount = tables::MAX_PROCESSES;
    for (int p = 1; p <= tables::MAX_PROCESSES; ++p) {
      tables::collisions[p].collisionKind = tables::KIND_ELASTIC;
      tables::collisions[p].collisionLabel.Assign("P" + std::to_string(p));
      tables::collisions[p].collisionSelected = 1;
    }
    RefillCollisionList();
  });
  OpenResults({ 1 });
  script::Choose(RESULTS_DIALOG, ID_PAGE_LIST, PAGE_RATES);
  script::Check([] {
    EXPECT_EQ(Rows(), 1000);
    EXPECT_EQ(Cell(1, 1000), "P1000");
  });
  CloseResults();
  ExitAndRun();
}

} // namespace
} // namespace zolt::app

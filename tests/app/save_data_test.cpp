// "Save data" driven through the real main loop: the dialog, the file and the viewer.
#include "output/save_data_dialog.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "kit/kit.h"
#include "kit/kit_model.h"
#include "kit/kit_script.h"
#include "kit/text_editor.h"
#include "output/file/output_file.h"
#include "run_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::app {
namespace {

namespace fs = std::filesystem;
namespace script = kit::script;
using namespace zolt::output;
using testing::FakeRuns;
using testing::FakeSpecies;

constexpr int MAIN_DIALOG_ID = MAIN_DIALOG;

//! The settings of the dialog's boxes before a test: all ticked but the distributions.
void TypicalSettings()
{
  // These are the values the first test expects the dialog to show. Failed runs are switched on
  // through the run-control table, not through a save flag.
  tables::outputFileName.Assign("results.dat");
  tables::outputFormat = FORMAT_RUN_BY_RUN;
  tables::saveConditions = tables::saveTransport = tables::saveRates = 1;
  tables::saveSelectedOnly = 0;
  tables::saveDistributions = 0;
  tables::saveInverseRates = 1;
  tables::saveErrors = 1;
  tables::runControl[tables::RC_INCLUDE_FAILED_RUNS] = 1;
}

//! One species and `runs` runs with nothing but a mean energy (whatever earlier tests left in
//! the tables); run 1 with an excitation temperature.
void GasAndRuns(int runs)
{
  // The tables are globals that outlive a test, so the result rows are zeroed here. FakeRuns then
  // sets only mean energy and status, which leaves every other result at 0.
  for (int k = 1; k <= runs; ++k)
    std::fill(std::begin(tables::resultTable[k]), std::end(tables::resultTable[k]), 0.0);
  FakeSpecies(1);
  FakeRuns(runs);
  // Run 1 gets an excitation temperature so that "Inverse rates" starts usable; the inverse-rate
  // test clears it again in one of its cases.
  tables::runTable[1][tables::COL_EXCITATION_TEMPERATURE] = 300;
  // The settings come last, after FakeSpecies and FakeRuns have filled the lists.
  TypicalSettings();
}

const kit::Window& WindowOf(int number)
{
  // at throws std::out_of_range for a window that is not in the model, so a check on a closed
  // window fails loudly.
  return kit::TheModel().windows.at(number);
}

//! The editor's selected text.
std::string Selected(int window)
{
  const kit::Editor* e = kit::FindEditor(window);
  // A missing editor gives a string that no expected selection equals, so the check fails with a
  // readable value instead of dereferencing null.
  if (e == nullptr)
    return "(no editor)";
  // The selection runs from selectionStart to the caret; for example, start 10 and caret 13 give
  // the three characters "R12".
  return e->text.substr(e->selectionStart, e->caret - e->selectionStart);
}

class SaveDataTest : public testing::MainProgramTest
{};

TEST_F(SaveDataTest, TheDialogShowsTheSettingsAndCancelKeepsTheChangesWithoutWriting)
{
  StartWith([] { GasAndRuns(3); });
  script::Click(MAIN_DIALOG_ID, ID_SAVE_DATA);
  script::Check([] {
    // Beside the main window, at two thirds of its width, always on top.
    ASSERT_TRUE(script::WindowIsOpen(1));
    EXPECT_EQ(kit::WindowOfDialog(SAVE_DIALOG), 1);
    EXPECT_EQ(WindowOf(1).flags, SAVE_WINDOW_FLAGS);
    // For a main window 600 wide at x 40, the dialog's left edge is 40 + 400 = 440.
    EXPECT_EQ(WindowOf(1).x, WindowOf(0).x + 2 * WindowOf(0).width / 3);
    EXPECT_EQ(WindowOf(1).y, WindowOf(0).y);
    EXPECT_EQ(script::DialogCaption(SAVE_DIALOG), "Save data");
    EXPECT_EQ(script::Text(SAVE_DIALOG, ID_FILE_NAME), "results.dat");
    EXPECT_EQ(script::Option(SAVE_DIALOG, ID_FORMAT), 1);
    for (const int id :
         { ID_CONDITIONS, ID_TRANSPORT, ID_RATES, ID_INVERSE_RATES, ID_ERRORS, ID_INCLUDE_FAILED })
      EXPECT_EQ(script::Checked(SAVE_DIALOG, id), 1) << id;
    EXPECT_EQ(script::Checked(SAVE_DIALOG, ID_DISTRIBUTIONS), 0);
    EXPECT_EQ(script::Checked(SAVE_DIALOG, ID_SELECTED_ONLY), 0);
    EXPECT_EQ(script::State(SAVE_DIALOG, ID_DISTRIBUTIONS), kit::FieldEnabled);
    EXPECT_EQ(script::State(SAVE_DIALOG, ID_INVERSE_RATES), kit::FieldEnabled);
    EXPECT_TRUE(script::EventEnabled(kit::EventFieldChanged));
    // The main dialog keeps its buttons.
    EXPECT_FALSE(script::Hidden(MAIN_DIALOG_ID, ID_NEW_RUN));
  });
  // Each of the four changes below is later checked to survive Cancel: the name, one box unticked,
  // one box ticked and the format.
  script::Type(SAVE_DIALOG, ID_FILE_NAME, "other.dat");
  script::Tick(SAVE_DIALOG, ID_CONDITIONS, 0);
  script::Tick(SAVE_DIALOG, ID_DISTRIBUTIONS, 1);
  script::Choose(SAVE_DIALOG, ID_FORMAT, FORMAT_COMBINED_TABLES);
  script::Check([] {
    // "Distribution functions" belongs to layout 1: unusable at once, still ticked.
    EXPECT_EQ(script::State(SAVE_DIALOG, ID_DISTRIBUTIONS), kit::FieldDisabled);
    EXPECT_EQ(script::Checked(SAVE_DIALOG, ID_DISTRIBUTIONS), 1);
  });
  // The main dialog's buttons stay visible while the save dialog is open, yet clicking one has no
  // effect; the run count still being 3 shows it.
  script::Click(MAIN_DIALOG_ID, ID_NEW_RUN); // ignored while the dialog is open
  script::Check([] {
    EXPECT_TRUE(script::WindowIsOpen(1));
    EXPECT_FALSE(script::DialogLoaded(118)) << "no run dialog";
  });
  // Cancel closes the window and stops field-change events, but keeps the edited choices in the
  // tables, and neither file name gets written.
  script::Click(SAVE_DIALOG, ID_CANCEL);
  script::Check([] {
    EXPECT_FALSE(script::WindowIsOpen(1));
    EXPECT_FALSE(script::EventEnabled(kit::EventFieldChanged));
    EXPECT_EQ(tables::outputFileName.Trimmed(), "other.dat");
    EXPECT_EQ(tables::saveConditions, 0);
    EXPECT_EQ(tables::saveDistributions, 1);
    EXPECT_EQ(tables::outputFormat, FORMAT_COMBINED_TABLES);
    EXPECT_EQ(tables::runCount, 3) << "New run did nothing";
    EXPECT_FALSE(fs::exists("other.dat"));
    EXPECT_FALSE(fs::exists("results.dat"));
  });
  ExitAndRun();
  // The settings file keeps the dialog's choices.
  std::ifstream ini("zolt.ini");
  const std::string text{ std::istreambuf_iterator<char>(ini), std::istreambuf_iterator<char>() };
  EXPECT_NE(text.find("other.dat"), std::string::npos);
}

TEST_F(SaveDataTest, InverseRatesAreUnusableForAnIonOrWithoutExcitationTemperature)
{
  const struct
  {
    const char* name;
    bool ion;
    double excitationTemperature;
  } cases[] = { { "ion", true, 300 }, { "no excitation temperature", false, 0 } };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartWith([&] {
      GasAndRuns(2);
      tables::runTable[1][tables::COL_EXCITATION_TEMPERATURE] = c.excitationTemperature;
      // Collision 1 becomes an excitation, so there is a process whose inverse rate could be
      // written at all.
      tables::collisions[1].collisionKind = tables::KIND_EXCITATION;
      tables::collisions[1].collisionOutputLabel.Assign("Gas1  11.5 eV  {1}");
      if (c.ion)
        tables::particleMass = 4 * tables::ATOMIC_MASS_UNIT_KG;
    });
    script::Click(MAIN_DIALOG_ID, ID_SAVE_DATA);
    script::Check([] {
      EXPECT_EQ(script::Checked(SAVE_DIALOG, ID_INVERSE_RATES), 0);
      EXPECT_EQ(script::State(SAVE_DIALOG, ID_INVERSE_RATES), kit::FieldDisabled);
    });
    script::Click(SAVE_DIALOG, ID_SAVE);
    script::Check([] {
      // The dialog leaves the stored choice at 1 and only clears inverseRatesWanted, so the file
      // has rate coefficients but no inverse ones.
      EXPECT_EQ(tables::saveInverseRates, 1) << "the stored choice stays";
      EXPECT_EQ(inverseRatesWanted, 0);
      std::ifstream in("results.dat");
      const std::string text{ std::istreambuf_iterator<char>(in),
                              std::istreambuf_iterator<char>() };
      EXPECT_NE(text.find("Rate coefficients (m3/s)"), std::string::npos);
      EXPECT_EQ(text.find("Inverse rate coefficients"), std::string::npos);
    });
    ExitAndRun();
    // particleMass is global, so it goes back to the electron's mass before the next case starts.
    tables::particleMass = tables::ELECTRON_MASS_KG;
  }
}

TEST_F(SaveDataTest, BrowseChoosesTheFileAndACancelledChoiceKeepsTheName)
{
  StartWith([] { GasAndRuns(1); });
  script::Click(MAIN_DIALOG_ID, ID_SAVE_DATA);
  // The first browse starts from the stored name. After it, the field shows chosen.dat, which the
  // second browse then starts from, even though typed.dat was typed meanwhile.
  script::Click(SAVE_DIALOG, ID_BROWSE);
  script::AnswerFile("chosen.dat");
  script::Check([] { EXPECT_EQ(script::Text(SAVE_DIALOG, ID_FILE_NAME), "chosen.dat"); });
  script::Type(SAVE_DIALOG, ID_FILE_NAME, "typed.dat");
  script::Click(SAVE_DIALOG, ID_BROWSE);
  // A cancelled choice leaves the typed name in the field, and Save writes that name rather than
  // the last chosen one.
  script::CancelFile();
  script::Check([] {
    EXPECT_EQ(script::Text(SAVE_DIALOG, ID_FILE_NAME), "typed.dat");
    ASSERT_EQ(script::FileRequests().size(), 2u);
    EXPECT_EQ(script::FileRequests()[0].filter,
              "Data files (*.dat)|*.dat|Output files (*.out)|*.out|All files (*.*)|*.*|");
    EXPECT_EQ(script::FileRequests()[0].title, "Output file");
    EXPECT_EQ(script::FileRequests()[0].startName, "results.dat");
    EXPECT_EQ(script::FileRequests()[1].startName, "chosen.dat");
  });
  script::Click(SAVE_DIALOG, ID_SAVE);
  script::Check([] {
    EXPECT_TRUE(fs::exists("typed.dat"));
    EXPECT_FALSE(fs::exists("chosen.dat"));
  });
  ExitAndRun();
}

TEST_F(SaveDataTest, AnOverLongNameIsRefusedAndNothingIsWritten)
{
  // A writable path of 260 characters: cut at 256 it would name another file.
  const std::string folders = std::string(60, 'a') + "/" + std::string(60, 'b') + "/" +
                              std::string(60, 'c') + "/" + std::string(60, 'e') + "/";
  // Four folders of 60 characters and 4 slashes make 244 characters, and "results-long.dat" adds
  // 16, giving 260. Cut at 256, the name ends in "results-long", which is another file in the same
  // folder.
  const std::string long_name = folders + "results-long.dat";
  ASSERT_EQ(long_name.size(), 260u);
  const std::string cut_name = long_name.substr(0, 256);
  StartWith([&] {
    GasAndRuns(1);
    // The folders exist, so a failure to write comes from the name's length alone.
    fs::create_directories(folders);
  });
  script::Click(MAIN_DIALOG_ID, ID_SAVE_DATA);
  script::Type(SAVE_DIALOG, ID_FILE_NAME, long_name);
  script::Click(SAVE_DIALOG, ID_SAVE);
  // The refusal keeps the typed name in the field and the old stored name, and no file is created
  // under either the long or the cut name.
  script::AnswerMessageBox("Error", tables::FileNameTooLongText());
  script::Check([&] {
    EXPECT_TRUE(script::WindowIsOpen(1)) << "the dialog stays open for a correction";
    EXPECT_EQ(script::Text(SAVE_DIALOG, ID_FILE_NAME), long_name);
    EXPECT_EQ(tables::outputFileName.Trimmed(), "results.dat");
    EXPECT_FALSE(fs::exists(long_name));
    EXPECT_FALSE(fs::exists(cut_name));
    EXPECT_FALSE(fs::exists("results.dat"));
  });
  script::Click(SAVE_DIALOG, ID_BROWSE);
  // A browsed name that is too long is refused with the same message and leaves the field as it
  // was.
  script::AnswerFile(long_name);
  script::AnswerMessageBox("Error", tables::FileNameTooLongText());
  script::Check([&] {
    EXPECT_EQ(script::Text(SAVE_DIALOG, ID_FILE_NAME), long_name) << "as it was";
    EXPECT_EQ(tables::outputFileName.Trimmed(), "results.dat");
  });
  // Cancel closes without a word: it writes nothing, and the previous name stays.
  script::Click(SAVE_DIALOG, ID_CANCEL);
  script::Check([&] {
    EXPECT_FALSE(script::WindowIsOpen(1));
    EXPECT_EQ(tables::outputFileName.Trimmed(), "results.dat");
    EXPECT_FALSE(fs::exists(cut_name));
  });
  ExitAndRun();
  // FileNameFits does not count trailing blanks: 256 characters plus three blanks fit, while 257
  // characters do not.
  EXPECT_TRUE(tables::FileNameFits(std::string(256, 'x') + "   ")) << "trailing blanks";
  EXPECT_FALSE(tables::FileNameFits(std::string(257, 'x')));
}

// File names are the file system's bytes: a UTF-8 name is written, viewed (its window titled
// with it) and kept in the settings file under exactly that name.
TEST_F(SaveDataTest, AUtf8NameIsWrittenViewedAndKeptUnderExactlyThatName)
{
  // The name has non-ASCII characters both in the folder and in the file name, and the folder is
  // created in setup so that the write can succeed.
  const std::string name = "donn\u00e9es/\u00fcn\u00ef \u03b2\u2013Td.dat";
  StartWith([] {
    GasAndRuns(1);
    fs::create_directory("donn\u00e9es");
  });
  script::Click(MAIN_DIALOG_ID, ID_SAVE_DATA);
  script::Type(SAVE_DIALOG, ID_FILE_NAME, name);
  script::Click(SAVE_DIALOG, ID_SAVE_AND_VIEW);
  script::Check([&] {
    EXPECT_TRUE(fs::is_regular_file(name));
    EXPECT_EQ(script::WindowTitleOf(1), name);
    EXPECT_TRUE(WindowOf(1).titleIsFileName);
    const kit::Editor* e = kit::FindEditor(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->fileName, name);
    EXPECT_NE(e->text.find("Collision input data:"), std::string::npos) << "read back";
  });
  script::Close(1);
  ExitAndRun();
  // The stored name is overwritten before LoadSettings, so a match shows that the name was read
  // back from the settings file written at exit.
  tables::outputFileName.Assign("other.dat");
  tables::LoadSettings();
  EXPECT_EQ(tables::outputFileName.Trimmed(), name);
}

TEST_F(SaveDataTest, AFileThatCannotBeWrittenIsReportedAndOpensNoViewer)
{
  StartWith([] { GasAndRuns(1); });
  script::Click(MAIN_DIALOG_ID, ID_SAVE_DATA);
  // The folder "missing" does not exist, so opening the file fails, and the message adds the
  // system's reason after the name.
  script::Type(SAVE_DIALOG, ID_FILE_NAME, "missing/out.dat");
  script::Click(SAVE_DIALOG, ID_SAVE_AND_VIEW);
  script::AnswerMessageBox("Error", "Cannot write file missing/out.dat\nNo such file or directory");
  script::Check([] {
    // Only the main window is open, so a failed write opens no viewer; the refused name is still
    // stored.
    EXPECT_EQ(script::OpenWindowCount(), 1) << "no viewer";
    EXPECT_EQ(tables::outputFileName.Trimmed(), "missing/out.dat");
  });
  ExitAndRun();
}

TEST_F(SaveDataTest, TheViewerFollowsTheRunListAndAMainButtonEndsItWithoutItsAction)
{
  // Twelve runs give a two-digit block head, R12, to search for.
  StartWith([] { GasAndRuns(12); });
  script::Click(MAIN_DIALOG_ID, ID_SAVE_DATA);
  script::Click(SAVE_DIALOG, ID_SAVE_AND_VIEW);
  script::Check([] {
    // Beside the main window, half as wide again, as high.
    ASSERT_TRUE(script::WindowIsOpen(1));
    EXPECT_EQ(WindowOf(1).flags, VIEWER_WINDOW_FLAGS);
    EXPECT_EQ(WindowOf(1).x, WindowOf(0).x + 2 * WindowOf(0).width / 3);
    EXPECT_EQ(WindowOf(1).width, 3 * WindowOf(0).width / 2);
    EXPECT_EQ(WindowOf(1).height, WindowOf(0).height);
    const kit::Editor* e = kit::FindEditor(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text.substr(0, 23), "\nCollision input data:\n");
    ASSERT_EQ(e->menu.size(), 5u);
    EXPECT_EQ(e->menu[0].text, "Energy");
    EXPECT_EQ(script::CurrentDialog(), MAIN_DIALOG_ID);
  });
  // With runs 3 and 12 selected, the viewer goes to the block of the highest one. The expected
  // start is one past the "\n" in "\nR12 ", so only a line that begins with the head matches.
  script::Select(MAIN_DIALOG_ID, ID_RUN_LIST, { 3, 12 });
  script::Check([] {
    const kit::Editor* e = kit::FindEditor(1);
    EXPECT_EQ(Selected(1), "R12");
    EXPECT_EQ(e->selectionStart, e->text.find("\nR12 ") + 1);
    EXPECT_TRUE(e->scrollToSelection);
    EXPECT_EQ(tables::runSelection[12], 1);
    EXPECT_EQ(tables::runSelection[3], 1);
  });
  // An empty selection has no run to search for, so the viewer keeps its last selection.
  script::Select(MAIN_DIALOG_ID, ID_RUN_LIST, {}); // nothing to search
  script::Check([] { EXPECT_EQ(Selected(1), "R12"); });
  // A main-window button closes the viewer and ends the save dialog's events, without opening the
  // read dialog it would otherwise open.
  script::Click(MAIN_DIALOG_ID, ID_READ_COLLISIONS);
  script::Check([] {
    EXPECT_FALSE(script::WindowIsOpen(1));
    EXPECT_FALSE(script::DialogLoaded(110)) << "the read dialog did not open";
    EXPECT_FALSE(script::EventEnabled(kit::EventFieldChanged));
  });
  ExitAndRun();
}

TEST_F(SaveDataTest, MenuSearchesGoOnFromTheCaretAndWrapToTheStart)
{
  StartWith([] {
    GasAndRuns(1);
    // Two quantities with "power" in their labels, and nothing else that says it.
    tables::runSelection[1] = 1;
    RefillRunList();
    // Setting power and its residue puts two labels containing "Power" into the file; the checks
    // below count on there being exactly two.
    tables::resultTable[1][tables::RQ_POWER] = 2e-14;
    tables::resultTable[1][tables::RQ_POWER_RESIDUE] = 0.5;
  });
  script::Click(MAIN_DIALOG_ID, ID_SAVE_DATA);
  script::Click(SAVE_DIALOG, ID_SAVE_AND_VIEW);
  const auto expect_selection = [](const char* what, std::size_t nth) {
    script::Check([=] {
      const kit::Editor* e = kit::FindEditor(1);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(Selected(1), what);
      std::size_t at = e->text.find("Power");
      for (std::size_t k = 1; k < nth; ++k)
        at = e->text.find("Power", at + 1);
      EXPECT_EQ(e->selectionStart, at) << "occurrence " << nth;
    });
  };
  script::MenuSelect(1, ITEM_POWER);
  expect_selection("Power", 1);
  script::MenuSelect(1, ITEM_POWER);
  expect_selection("Power", 2);
  // The third search finds nothing after the caret, so it wraps around to the first occurrence.
  script::MenuSelect(1, ITEM_POWER);
  expect_selection("Power", 1);
  // The lambdas passed to Check capture nothing, so the caret is kept in a static local that they
  // can reach.
  static std::size_t caret = 0;
  script::Check([] { caret = kit::FindEditor(1)->caret; });
  script::MenuSelect(1, ITEM_ENERGY);
  script::Check([] {
    const kit::Editor* e = kit::FindEditor(1);
    // Nothing after the caret says it: the search starts again from the top, in either case.
    EXPECT_EQ(kit::FindText(e->text, "energy", caret, true), std::string::npos);
    EXPECT_EQ(e->selectionStart, kit::FindText(e->text, "energy", 0, true));
    EXPECT_EQ(Selected(1), "energy");
  });
  // A push-button event for window 1 with id 1 leaves the viewer open, and so does a close request
  // for window 0.
  script::Post({ kit::EventPushButton, 0, 1, 0 }); // an OK button is ignored
  script::Check([] { EXPECT_TRUE(script::WindowIsOpen(1)); });
  script::Close(0); // other windows' close requests are ignored
  script::Check([] { EXPECT_TRUE(script::WindowIsOpen(1)); });
  script::Close(1);
  script::Check([] { EXPECT_FALSE(script::WindowIsOpen(1)); });
  ExitAndRun();
}

TEST_F(SaveDataTest, SeparateTablesFollowTheCollisionList)
{
  StartWith([] {
    FakeSpecies(2);
    FakeRuns(2);
    TypicalSettings();
    // In this layout the file has one table per collision, so the viewer follows the collision
    // list.
    tables::outputFormat = FORMAT_TABLES_VS_ENERGY;
  });
  script::Click(MAIN_DIALOG_ID, ID_SAVE_DATA);
  script::Click(SAVE_DIALOG, ID_SAVE_AND_VIEW);
  // With collisions 1 and 2 selected, the viewer shows the label of the highest one, "Gas2
  // Elastic".
  script::Select(MAIN_DIALOG_ID, ID_COLLISION_LIST, { 1, 2 });
  script::Check([] {
    EXPECT_EQ(Selected(1), "Gas2  Elastic");
    EXPECT_EQ(tables::collisions[1].collisionSelected, 1);
    // The run list has no block to follow in this layout.
  });
  // Selecting a run does not move the viewer, because this layout has no run blocks.
  script::Select(MAIN_DIALOG_ID, ID_RUN_LIST, { 1 });
  script::Check([] { EXPECT_EQ(Selected(1), "Gas2  Elastic"); });
  script::Close(1);
  ExitAndRun();
}

TEST(SaveDataLogicTest, SearchWordsAndRunHeads)
{
  EXPECT_EQ(SearchWordOf(ITEM_ENERGY), "energy");
  EXPECT_EQ(SearchWordOf(ITEM_VELOCITY), "velocity");
  EXPECT_EQ(SearchWordOf(ITEM_MOBILITY), "mobility");
  EXPECT_EQ(SearchWordOf(ITEM_DIFFUSION), "diffusion");
  EXPECT_EQ(SearchWordOf(ITEM_POWER), "power");
  // An item id without a search word gives an empty string.
  EXPECT_EQ(SearchWordOf(40005), "");
  tables::runListLines[7].Assign("R12    150. Td    6.70 eV");
  // The block head is the first word of run 7's list line.
  EXPECT_EQ(RunBlockHead(7), "R12");
  const std::int32_t flags[] = { 0, 1, 0, 1, 0 };
  // Flags set at zero-based positions 1 and 3 give 4, one more than the last set position, and an
  // empty span gives 0.
  EXPECT_EQ(HighestSelected(flags), 4);
  EXPECT_EQ(HighestSelected(std::span<const std::int32_t>()), 0);
}

} // namespace
} // namespace zolt::app

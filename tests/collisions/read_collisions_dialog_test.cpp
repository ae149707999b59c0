// The "Read collisions" dialog driven by kit scripts: the user's actions arrive through the
// dialog's event loop, message boxes and file dialogs are answered by the script.
#include "collisions/read_collisions_dialog.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collisions/cross_section_reader.h"
#include "collisions/species_list.h"
#include "collisions_support.h"
#include "kit/kit.h"
#include "kit/kit_model.h"
#include "kit/kit_script.h"
#include "kit/kit_test_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::collisions {
namespace {

namespace script = kit::script;
namespace fs = std::filesystem;
using tables::collisionCount;
using tables::collisions;
using tables::speciesCount;
using Strings = std::vector<std::string>;

// Dialog id passed to every script call that reads or drives a field of the dialog.
constexpr int D = READ_COLLISIONS_DIALOG;
// Root window position; the first test expects the dialog window to open at these same
// coordinates.
constexpr int ROOT_LEFT = 140;
constexpr int ROOT_TOP = 90;

// Builds a path under ZOLT_TEST_DATA_DIR, joined with "/", for the fixture files the tests read.
std::string Fixture(const char* name)
{
  return std::string(ZOLT_TEST_DATA_DIR) + "/" + name;
}

// List the dialog shows for dialog_ar_n2.txt: one entry per species with its process count in
// parentheses, then a final "All species" entry.
const Strings kArN2Items{ "Ar  (2)", "N2  (1)", "All species" };

//! Empty tables, five runs in the list and the root window open at a known place.
class ReadCollisionsDialogTest : public kit::testing::ScriptedTest
{
protected:
  // runCount starts at 5 so each test can tell whether a load reset the runs to 0 or kept them.
  void SetUp() override
  {
    ScriptedTest::SetUp();
    test::ClearCollisionData();
    speciesList = SpeciesList{};
    tables::runCount = 5;
    // The dialog is expected to open at the root window's position, so the root is placed at a
    // known spot first.
    kit::WindowOpen(67, ROOT_LEFT, ROOT_TOP, kit::KIT_DEFAULT, kit::KIT_DEFAULT, 0, "ZOLT");
  }

  // Runs the dialog through to its end, with every script action queued before this call.
  static void RunDialog()
  {
    EXPECT_TRUE(script::Run([] { ReadCollisionsDialog(); }));
  }

  // Trimmed labels of collisions 1..collisionCount; the table is indexed from 1.
  static Strings Labels()
  {
    Strings labels;
    for (int k = 1; k <= collisionCount; ++k)
      labels.push_back(collisions[k].collisionLabel.Trimmed());
    return labels;
  }

  // 1-based indices of the processes whose collisionSelected is exactly 1.
  static std::vector<int> SelectedProcesses()
  {
    std::vector<int> selected;
    for (int k = 1; k <= collisionCount; ++k)
      if (collisions[k].collisionSelected == 1)
        selected.push_back(k);
    return selected;
  }
};

TEST_F(ReadCollisionsDialogTest, OpensOverTheRootWindowAndLoadsTheChosenSpecies)
{
  const std::string path = Fixture("dialog_ar_n2.txt");
  test::UseFile(path);
  // Both values are set to something other than what the dialog is expected to show, so the checks
  // can see that the dialog reset the flag to 0 and turned extrapolation on.
  tables::fileFormatFlag = 3;
  tables::extrapolateCrossSections = 0;
  // The Check callback runs at this point in the script, while the dialog is still open.
  script::Check([&] {
    ASSERT_TRUE(script::WindowIsOpen(1));
    EXPECT_EQ(script::WindowTitleOf(1), "Read collisions");
    const kit::Window& w = kit::TheModel().windows.at(1);
    EXPECT_EQ(w.flags, 519);
    EXPECT_EQ(w.x, ROOT_LEFT);
    EXPECT_EQ(w.y, ROOT_TOP);
    EXPECT_EQ(w.dialogId, D);
    EXPECT_EQ(script::CurrentDialog(), D);
    EXPECT_EQ(script::Text(D, ID_FILE_NAME), path);
    EXPECT_EQ(script::Items(D, ID_SPECIES_LIST), kArN2Items);
    // The first species is preselected when the list is filled.
    EXPECT_EQ(script::SelectedItems(D, ID_SPECIES_LIST), std::vector<int>{ 1 });
    EXPECT_TRUE(script::Hidden(D, ID_EXTRAPOLATE));
    EXPECT_EQ(script::Checked(D, ID_EXTRAPOLATE), 1);
    EXPECT_EQ(script::State(D, ID_READ_OK), kit::FieldEnabled);
    EXPECT_TRUE(script::EventEnabled(kit::EventFieldChanged));
    EXPECT_EQ(tables::fileFormatFlag, 0);
    EXPECT_EQ(collisionCount, 0) << "nothing is loaded while the dialog is open";
  });
  // Item 3 is "All species", so both Ar and N2 are loaded after OK.
  script::Select(D, ID_SPECIES_LIST, { 3 }); // "All species"
  script::Click(D, ID_READ_OK);
  RunDialog();

  EXPECT_FALSE(script::WindowIsOpen(1));
  // The field-changed event is enabled only while the dialog is open.
  EXPECT_FALSE(script::EventEnabled(kit::EventFieldChanged));
  EXPECT_TRUE(script::MessageBoxes().empty());
  EXPECT_EQ(tables::extrapolateCrossSections, 1);
  ASSERT_EQ(speciesCount, 2);
  EXPECT_EQ(tables::species[2].speciesName.Trimmed(), "N2");
  EXPECT_EQ(Labels(),
            (Strings{ "C1     Ar    Elastic",
                      "C2     Ar    Excitation    11.50 eV",
                      "C3     N2    Elastic" }));
  EXPECT_EQ(SelectedProcesses(), (std::vector<int>{ 1, 2, 3 }));
  // A successful load clears the runs: runCount drops from 5 to 0.
  EXPECT_EQ(tables::runCount, 0);
}

TEST_F(ReadCollisionsDialogTest, TypedNameRefillsTheListAndCancelKeepsIt)
{
  test::UseFile(Fixture("dialog_ar_n2.txt"));
  // Ar is preloaded from the first file so that collisions[1] has a nonzero sourceLine before the
  // file name changes.
  ASSERT_EQ(test::LoadNewSpecies("Ar"), LOAD_OK);
  collisions[1].collisionSelected = 1;
  ASSERT_NE(collisions[1].sourceLine, 0);

  const std::string other = Fixture("dialog_zero_energies.txt");
  const fs::path missing = fs::path(::testing::TempDir()) / "zolt_dialog_none.dat";
  // The file is removed first, so the test starts with no such file even if an earlier run left
  // one behind.
  fs::remove(missing);
  // Item 2 is selected before typing; after the list is refilled, the selection is back on item 1.
  script::Select(D, ID_SPECIES_LIST, { 2 });
  script::Type(D, ID_FILE_NAME, other);
  script::Check([] {
    EXPECT_EQ(script::Items(D, ID_SPECIES_LIST), Strings{ "O2  (1)" });
    EXPECT_EQ(script::SelectedItems(D, ID_SPECIES_LIST), std::vector<int>{ 1 });
  });
  // A name that names no file shows an empty list and creates no file.
  script::Type(D, ID_FILE_NAME, missing.string());
  script::Check([&] {
    EXPECT_TRUE(script::Items(D, ID_SPECIES_LIST).empty());
    EXPECT_FALSE(fs::exists(missing));
  });
  script::Type(D, ID_FILE_NAME, other);
  // Only OK and Cancel end the dialog.
  script::Close(1);
  script::Click(D, ID_BROWSE);
  script::CancelFile();
  script::Check([&] {
    EXPECT_TRUE(script::WindowIsOpen(1));
    EXPECT_EQ(script::Text(D, ID_FILE_NAME), other);
  });
  script::Click(D, ID_READ_CANCEL);
  RunDialog();

  EXPECT_FALSE(script::WindowIsOpen(1));
  // Cancel still keeps the last typed name as the cross-section file name, but it loads nothing.
  EXPECT_EQ(tables::crossSectionFileName.Trimmed(), other);
  EXPECT_EQ(collisionCount, 2);
  // The expectation is that the sourceLine links of processes already loaded drop to 0 once a
  // different file is named.
  EXPECT_EQ(collisions[1].sourceLine, 0) << "blocks of the new file are no duplicates";
  EXPECT_EQ(collisions[2].sourceLine, 0);
  EXPECT_EQ(collisions[1].collisionSelected, 1);
  EXPECT_EQ(tables::runCount, 5);
}

TEST_F(ReadCollisionsDialogTest, BrowseChoosesTheFileAndOkWithAnEmptyListLoadsNothing)
{
  const std::string path = Fixture("dialog_ar_n2.txt");
  // The dialog starts from a name that is not a file, and the browse request is expected to offer
  // that name as its start name.
  test::UseFile("zolt_no_such_file.dat");
  script::Check([] { EXPECT_TRUE(script::Items(D, ID_SPECIES_LIST).empty()); });
  script::Click(D, ID_BROWSE);
  script::AnswerFile(path);
  script::Check([&] {
    EXPECT_EQ(script::Text(D, ID_FILE_NAME), path);
    EXPECT_EQ(script::Items(D, ID_SPECIES_LIST), kArN2Items);
  });
  // No selection is scripted here, so OK loads the preselected first entry, Ar.
  script::Click(D, ID_READ_OK); // the first entry, Ar, is selected
  RunDialog();
  ASSERT_EQ(script::FileRequests().size(), 1u);
  EXPECT_EQ(script::FileRequests()[0].filter,
            "Data files (*.dat,*.sec,*.txt)|*.dat;*.sec;*.txt|All files (*.*)|*.*|");
  EXPECT_EQ(script::FileRequests()[0].title, "Cross section file");
  EXPECT_EQ(script::FileRequests()[0].startName, "zolt_no_such_file.dat");
  EXPECT_EQ(Labels(), (Strings{ "C1     Ar    Elastic", "C2     Ar    Excitation    11.50 eV" }));
  EXPECT_EQ(tables::runCount, 0);

  // OK on an empty list: nothing loaded, nothing deselected, the runs kept.
  tables::runCount = 5;
  test::UseFile("zolt_no_such_file.dat");
  script::Click(D, ID_READ_OK);
  RunDialog();
  EXPECT_EQ(collisionCount, 2);
  EXPECT_EQ(SelectedProcesses(), (std::vector<int>{ 1, 2 }));
  EXPECT_EQ(tables::runCount, 5);
  EXPECT_TRUE(script::MessageBoxes().empty());
}

// The bad second block makes the load of the second species fail after the first has loaded; Ar
// stays and runCount stays 5.
TEST_F(ReadCollisionsDialogTest, FailingSecondSpeciesKeepsTheFirst)
{
  test::UseFile(Fixture("dialog_bad_second.txt"));
  script::Select(D, ID_SPECIES_LIST, { 1, 2 });
  script::Click(D, ID_READ_OK);
  script::AnswerMessageBox("Error", "Data error in line # 10");
  RunDialog();
  EXPECT_FALSE(script::WindowIsOpen(1)) << "the window closes before the species load";
  EXPECT_EQ(speciesCount, 1);
  EXPECT_EQ(Labels(), Strings{ "C1     Ar    Elastic" });
  EXPECT_EQ(SelectedProcesses(), std::vector<int>{ 1 });
  EXPECT_EQ(tables::runCount, 5);
}

TEST_F(ReadCollisionsDialogTest, TooManySpeciesStopsAtTheTwentieth)
{
  std::string content;
  // Each of the 21 generated species has one ATTACHMENT block with a two-point table, so each
  // species adds exactly one process.
  for (int i = 1; i <= 21; ++i)
    content += "ATTACHMENT\nS" + std::to_string(i) + "\n-----\n1 1e-20\n20 2e-20\n-----\n";
  test::UseTestFile("twenty_one.txt", content);
  // Item 22 is "All species", after the 21 names.
  script::Select(D, ID_SPECIES_LIST, { 22 });
  script::Click(D, ID_READ_OK);
  script::AnswerMessageBox("Warning", "Too many species");
  RunDialog();
  EXPECT_EQ(speciesCount, 20);
  EXPECT_EQ(collisionCount, 20);
  EXPECT_EQ(tables::runCount, 0);
}

TEST_F(ReadCollisionsDialogTest, MessagesOfTheScanAndOfFailedLoads)
{
  // More than 62 names: a warning while the list is filled; the first 62 are offered.
  std::string many;
  // 63 generated species exceed the 62 names the list takes; the list holds 62 names plus "All
  // species", which gives 63 items.
  for (int i = 1; i <= 63; ++i)
    many += "ATTACHMENT\nS" + std::to_string(i) + "\n-----\n1 1e-20\n20 2e-20\n-----\n";
  test::UseTestFile("sixty_three.txt", many);
  script::AnswerMessageBox("Warning", "Too many species in input file");
  script::Check([] {
    EXPECT_EQ(script::Items(D, ID_SPECIES_LIST).size(), 63u);
    EXPECT_EQ(script::Items(D, ID_SPECIES_LIST).back(), "All species");
  });
  script::Click(D, ID_READ_CANCEL);
  RunDialog();
  EXPECT_EQ(collisionCount, 0);

  // A table that cannot be completed within 4003 points: the warning, then the error.
  test::UseFile(Fixture("dialog_zero_energies.txt"));
  script::Click(D, ID_READ_OK);
  script::AnswerMessageBox("Warning", "Too many data points");
  script::AnswerMessageBox("Error", "Too many data points, line # 6");
  RunDialog();
  EXPECT_EQ(collisionCount, 0);
  EXPECT_EQ(speciesCount, 0);

  // The file disappears while the dialog shows its species.
  const std::string gone =
    test::UseTestFile("gone.txt", "ATTACHMENT\nO2\n-----\n1 1\n20 2\n-----\n");
  // The file is deleted while the dialog is open: the scan has already listed O2, and the load
  // then fails to open the file.
  script::Check([&] { fs::remove(gone); });
  script::Click(D, ID_READ_OK);
  script::AnswerMessageBox("Error", "Cannot open file " + gone);
  RunDialog();
  EXPECT_EQ(collisionCount, 0);
  EXPECT_EQ(speciesCount, 0);
  EXPECT_EQ(tables::runCount, 5);
}

} // namespace
} // namespace zolt::collisions

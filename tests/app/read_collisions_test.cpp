// "Read collisions" through the program's main loop: the read dialog over the main window and
// the main dialog's lists after it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "collisions/read_collisions_dialog.h"
#include "kit/kit.h"
#include "kit/kit_model.h"
#include "kit/kit_script.h"
#include "kit/qt_view.h"
#include "run_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::app {
namespace {

namespace script = kit::script;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using testing::Visible;

constexpr int READ = collisions::READ_COLLISIONS_DIALOG;

const char* const kArN2 = "ELASTIC\nAr\n1.36e-5\n-----\n0 7.5e-20\n10 1.5e-19\n-----\n"
                          "EXCITATION\nAr -> Ar*\n11.5\n-----\n11.5 0\n20 1e-21\n-----\n"
                          "ELASTIC\nN2\n1.9e-5\n-----\n0 5e-20\n10 1e-19\n-----\n";

//! The scripted main program in a scratch directory holding the cross-section file.
class ReadCollisionsTest : public testing::MainProgramTest
{
protected:
  void SetUp() override
  {
    MainProgramTest::SetUp();
    file_ = (Dir() / "ar_n2.txt").string();
    std::ofstream(file_) << kArN2;
  }

  std::string file_;
};

TEST_F(ReadCollisionsTest, ConfirmedReadShowsTheLabelledProcessesSelected)
{
  script::AnswerMessageBox("About");
  script::Click(MAIN_DIALOG, ID_READ_COLLISIONS);
  script::Check([] {
    EXPECT_EQ(script::WindowTitleOf(1), "Read collisions");
    EXPECT_EQ(script::CurrentDialog(), READ);
  });
  script::Type(READ, collisions::ID_FILE_NAME, file_);
  script::Select(READ, collisions::ID_SPECIES_LIST, { 3 }); // "All species"
  script::Click(READ, collisions::ID_READ_OK);
  script::Check([] {
    EXPECT_FALSE(script::WindowIsOpen(1));
    EXPECT_EQ(script::CurrentDialog(), MAIN_DIALOG);
    EXPECT_EQ(script::Items(MAIN_DIALOG, ID_COLLISION_LIST),
              (Strings{ "C1     Ar    Elastic",
                        "C2     Ar    Excitation    11.50 eV",
                        "C3     N2    Elastic" }));
    EXPECT_EQ(script::SelectedItems(MAIN_DIALOG, ID_COLLISION_LIST), (std::vector<int>{ 1, 2, 3 }));
    EXPECT_TRUE(script::Items(MAIN_DIALOG, ID_RUN_LIST).empty());
    EXPECT_EQ(Visible(MAIN_BUTTONS),
              (std::vector<int>{ ID_READ_COLLISIONS,
                                 ID_EXIT,
                                 ID_NEW_RUN,
                                 ID_PLOT_CROSS_SECTIONS,
                                 ID_CLEAR_COLLISIONS,
                                 ID_SAVE_DATA,
                                 ID_ABOUT }));
  });

  // Reading the same blocks again is refused; both lists stay as they are.
  script::Click(MAIN_DIALOG, ID_READ_COLLISIONS);
  script::Check([&] {
    EXPECT_EQ(script::Text(READ, collisions::ID_FILE_NAME), file_);
    tables::runCount = 1;
    tables::runListLines[1].Assign("run one");
  });
  script::Click(READ, collisions::ID_READ_OK);
  script::AnswerMessageBox("Error", "Same collision(s) already loaded");
  script::Check([] {
    EXPECT_EQ(tables::collisionCount, 3);
    EXPECT_EQ(script::Items(MAIN_DIALOG, ID_COLLISION_LIST).size(), 3u);
    EXPECT_TRUE(script::Items(MAIN_DIALOG, ID_RUN_LIST).empty());
    EXPECT_EQ(tables::runCount, 1);
  });
  ExitAndRun();

  // The file name chosen in the dialog is kept in the settings file.
  tables::crossSectionFileName.Assign("other");
  tables::LoadSettings();
  EXPECT_EQ(tables::crossSectionFileName.Trimmed(), file_);
}

// File names are the file system's bytes: a UTF-8 name reads its file; a name longer than the
// setting holds is refused wherever it comes from, and nothing is read.
TEST_F(ReadCollisionsTest, AUtf8NameIsReadAndAnOverLongNameIsRefused)
{
  const fs::path utf8 = Dir() / "donn\u00e9es" / "\u00fcn\u00ef \u03b2\u2013Td.txt";
  const fs::path long_path = Dir() / std::string(60, 'a') / std::string(60, 'b') /
                             std::string(60, 'c') / std::string(60, 'e') / "ar_n2.txt";
  ASSERT_GT(long_path.string().size(), 256u);
  for (const fs::path& p : { utf8, long_path }) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << kArN2;
  }
  const std::string refused = tables::FileNameTooLongText();
  script::AnswerMessageBox("About");
  script::Click(MAIN_DIALOG, ID_READ_COLLISIONS);
  script::Type(READ, collisions::ID_FILE_NAME, long_path.string());
  script::AnswerMessageBox("Error", refused);
  script::Check([] {
    EXPECT_TRUE(script::Items(READ, collisions::ID_SPECIES_LIST).empty()) << "nothing read";
    EXPECT_TRUE(tables::crossSectionFileName.IsBlank());
  });
  script::Click(READ, collisions::ID_READ_OK);
  script::AnswerMessageBox("Error", refused);
  script::Check([] { EXPECT_TRUE(script::WindowIsOpen(1)) << "OK waits for a correction"; });
  script::Click(READ, collisions::ID_BROWSE);
  script::AnswerFile(long_path.string());
  script::AnswerMessageBox("Error", refused);
  // Browse cancelled puts the kept name back in place of the long one, and says why.
  script::Click(READ, collisions::ID_BROWSE);
  script::CancelFile();
  script::AnswerMessageBox("Error", refused);
  script::Check([] { EXPECT_EQ(script::Text(READ, collisions::ID_FILE_NAME), ""); });
  script::Type(READ, collisions::ID_FILE_NAME, utf8.string());
  script::Check([] {
    EXPECT_EQ(script::Items(READ, collisions::ID_SPECIES_LIST),
              (Strings{ "Ar  (2)", "N2  (1)", "All species" }));
  });
  script::Select(READ, collisions::ID_SPECIES_LIST, { 3 });
  script::Click(READ, collisions::ID_READ_OK);
  script::Check([&] {
    EXPECT_FALSE(script::WindowIsOpen(1));
    EXPECT_EQ(tables::collisionCount, 3);
    EXPECT_NE(tables::species[1].speciesNotes.Trimmed().find(utf8.string()), std::string::npos);
  });
  // Cancel with a long name closes without a message; the kept name stays.
  script::Click(MAIN_DIALOG, ID_READ_COLLISIONS);
  script::Type(READ, collisions::ID_FILE_NAME, long_path.string());
  script::AnswerMessageBox("Error", refused);
  script::Click(READ, collisions::ID_READ_CANCEL);
  script::Check([&] {
    EXPECT_FALSE(script::WindowIsOpen(1));
    EXPECT_EQ(tables::crossSectionFileName.Trimmed(), utf8.string());
  });
  ExitAndRun();
  tables::crossSectionFileName.Assign("other");
  tables::LoadSettings();
  EXPECT_EQ(tables::crossSectionFileName.Trimmed(), utf8.string());
}

// The dialog on the Qt view (offscreen): typing a name and leaving the field refills the list,
// the user's selection is what OK loads. The name typed is taken as the file system's bytes.
void ReadThroughTheWidgets(const fs::path& file)
{
  fs::create_directories(file.parent_path());
  std::ofstream(file) << kArN2;

  kit::KitInitialise();
  tables::collisionCount = 0;
  tables::speciesCount = 0;
  tables::particleMass = tables::ELECTRON_MASS_KG;
  tables::particleCharge = -1;
  tables::crossSectionFileName.Assign((file.parent_path() / "none.dat").string());
  kit::WindowOpen(
    ROOT_WINDOW_FLAGS, 40, 40, kit::KIT_DEFAULT, kit::KIT_DEFAULT, MAIN_DIALOG, "ZOLT");
  kit::WDialogShow();

  int step = 0;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks > 400) { // a loop that never ends: cancel it
      kit::PostEvent({ kit::EventPushButton, 1, collisions::ID_READ_CANCEL, 0 });
      return;
    }
    QWidget* window = kit::WindowWidget(1);
    if (window == nullptr || !window->isVisible())
      return;
    auto* edit = qobject_cast<QLineEdit*>(kit::WidgetOf(READ, collisions::ID_FILE_NAME));
    auto* list = qobject_cast<QListWidget*>(kit::WidgetOf(READ, collisions::ID_SPECIES_LIST));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(list, nullptr);
    if (step == 0) {
      step = 1;
      EXPECT_EQ(window->windowTitle(), "Read collisions");
      EXPECT_EQ(list->count(), 0);
      EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
      EXPECT_FALSE(kit::WidgetOf(READ, collisions::ID_EXTRAPOLATE)->isVisible());
      EXPECT_EQ(edit->x(), list->x());
      EXPECT_EQ(kit::WidgetOf(READ, collisions::ID_BROWSE)->y(), list->y());
      EXPECT_EQ(edit->text(), QString::fromStdString(tables::crossSectionFileName.Trimmed()));
      edit->setFocus();
      edit->clear();
      kit::testing::TypeText(edit, QString::fromStdString(file.string()));
      QTest::keyClick(edit, Qt::Key_Tab); // leaves the field (Enter would press OK)
    } else if (step == 1 && list->count() == 3) {
      step = 2;
      EXPECT_EQ(list->item(2)->text(), "All species");
      EXPECT_TRUE(list->item(0)->isSelected());
      list->item(1)->setSelected(true);
      QTest::mouseClick(kit::WidgetOf(READ, collisions::ID_READ_OK), Qt::LeftButton);
    }
  });
  timer.start(25);
  collisions::ReadCollisionsDialog();
  timer.stop();
  EXPECT_EQ(step, 2);
  EXPECT_EQ(kit::WindowWidget(1), nullptr);
  EXPECT_EQ(tables::collisionCount, 3);
  EXPECT_EQ(tables::speciesCount, 2);
  EXPECT_EQ(tables::crossSectionFileName.Trimmed(), file.string());
  kit::KitInitialise();
}

TEST(ReadCollisionsViewTest, TypedNameSelectionAndOkOnTheWidgets)
{
  const testing::ScratchDir scratch;
  ReadThroughTheWidgets(scratch.Path() / "ar_n2.txt");
}

TEST(ReadCollisionsViewTest, AUtf8NameIsTypedAndReadWithoutLoss)
{
  const testing::ScratchDir scratch;
  // "données/ünï β–Td.txt": beyond Latin-1 too.
  ReadThroughTheWidgets(scratch.Path() / "donn\u00e9es" / "\u00fcn\u00ef \u03b2\u2013Td.txt");
}

} // namespace
} // namespace zolt::app

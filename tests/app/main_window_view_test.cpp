// The main program on the Qt view (offscreen): the About box, then the main window with its
// lists and three buttons, and "Exit" pressed as a user presses it.
#include <filesystem>

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "kit/kit.h"
#include "kit/kit_model.h"
#include "kit/qt/qt_view.h"
#include "run_support.h"

namespace zolt::app {
namespace {

namespace fs = std::filesystem;

TEST(MainWindowViewTest, AboutBoxFirstThenTheMainWindowUntilExit)
{
  const testing::ScratchDir scratch;

  bool about_seen = false;
  bool main_checked = false;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks > 400) { // a loop that never ends: ask it to close
      kit::PostEvent({ kit::EventCloseRequest, 0, 0, 0 });
      return;
    }
    if (!about_seen) {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        EXPECT_EQ(box->windowTitle(), "About");
        EXPECT_TRUE(kit::WindowWidget(0)->isVisible()) << "the main window is shown first";
        about_seen = true;
        box->accept();
      }
      return;
    }
    if (main_checked)
      return;
    main_checked = true;
    EXPECT_EQ(kit::WindowWidget(0)->windowTitle(), "ZOLT");
    for (const int id : { ID_COLLISION_LIST, ID_RUN_LIST })
      EXPECT_TRUE(qobject_cast<QListWidget*>(kit::WidgetOf(MAIN_DIALOG, id))->isVisible()) << id;
    int shown = 0;
    for (const int id : MAIN_BUTTONS)
      shown += kit::WidgetOf(MAIN_DIALOG, id)->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 3);
    EXPECT_FALSE(kit::WidgetOf(MAIN_DIALOG, ID_STOP)->isVisible());
    QTest::mouseClick(kit::WidgetOf(MAIN_DIALOG, ID_EXIT), Qt::LeftButton);
  });
  timer.start(25);
  MainWindowLoop();
  timer.stop();
  EXPECT_TRUE(about_seen);
  EXPECT_TRUE(main_checked);
  EXPECT_LE(ticks, 400);
  EXPECT_TRUE(fs::exists("zolt.ini"));
  kit::KitInitialise();
}

} // namespace
} // namespace zolt::app

// Grids of the Qt view, offscreen: sized from their column templates, following the model.
#include "kit/qt/qt_grid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_model.h"
#include "kit/qt/qt_view.h"

namespace zolt::kit {
namespace {

//! Dialog units to pixels by the font of dialog `dialogId`, as the view converts them.
struct Units
{
  int base_x, base_y;
  explicit Units(int dialogId)
  {
    const QFontMetrics metrics(WidgetOf(dialogId, 0)->font());
    base_x =
      (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) /
      2;
    base_y = metrics.height();
  }
  int X(int du) const { return (du * base_x + 2) / 4; }
  int Y(int du) const { return (du * base_y + 4) / 8; }
};

class QtGridTest : public ::testing::Test
{
protected:
  void SetUp() override { KitInitialise(); }
  void TearDown() override { KitInitialise(); }

  //! Opens dialog `dialogId` in the root window and returns the table of grid `gridId` on
  //! dialog (or tab page) `pageId`.
  static QTableWidget* Open(int dialogId, int pageId, int gridId)
  {
    WindowOpen(SysMenuOn, KIT_DEFAULT, KIT_DEFAULT, KIT_DEFAULT, KIT_DEFAULT, dialogId, "Grid");
    WDialogSelect(dialogId);
    WDialogShow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(WindowWidget(0)));
    WDialogSelect(pageId);
    return qobject_cast<QTableWidget*>(WidgetOf(pageId, gridId));
  }

  //! Lays out the table and lets each scroll bar show or hide as its range says.
  static void LaidOut(QTableWidget* table)
  {
    table->doItemsLayout();
    const auto settled = [table] {
      for (const QScrollBar* bar : { table->horizontalScrollBar(), table->verticalScrollBar() })
        if (bar->isVisible() != (bar->maximum() > bar->minimum()))
          return false;
      return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(settled, 2000));
  }

  //! True when cell (`row`, `column`), from 0, lies wholly in the visible part of the table.
  static bool WhollyVisible(const QTableWidget* table, int row, int column)
  {
    const QRect cell = table->visualRect(table->model()->index(row, column));
    return table->viewport()->rect().contains(cell);
  }
};

TEST_F(QtGridTest, MixtureGridShowsItsRowsAndColumnsWhole)
{
  QTableWidget* table = Open(118, 122, 1042);
  ASSERT_NE(table, nullptr);
  WGridRows(1042, 2);
  WGridPutCellString(1042, 1, 1, "Argon");
  WGridPutCellString(1042, 1, 2, "Nitrogen");
  WGridPutCellDouble(1042, 2, 1, 0.25);
  WGridPutCellDouble(1042, 2, 2, 0.75);
  LaidOut(table);

  const Units du(122);
  EXPECT_EQ(table->columnWidth(0), du.X(60));
  EXPECT_EQ(table->columnWidth(1), du.X(60));
  EXPECT_EQ(table->rowHeight(0), du.Y(14));
  EXPECT_EQ(table->horizontalHeader()->height(), du.Y(14));
  EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(table->verticalScrollBar()->isVisible());
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column)
      EXPECT_TRUE(WhollyVisible(table, row, column)) << row << ", " << column;
  const QString fraction = table->item(1, 1)->text();
  EXPECT_EQ(fraction, "0.750000");
  EXPECT_LT(QFontMetrics(table->font()).horizontalAdvance(fraction), table->columnWidth(1));

  // More species than the rectangle holds scroll vertically, still without a horizontal bar.
  WGridRows(1042, 5);
  LaidOut(table);
  EXPECT_TRUE(table->verticalScrollBar()->isVisible());
  EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
}

TEST_F(QtGridTest, ResultsGridFollowsTheModelCellByCellAndTakesUpAResize)
{
  QTableWidget* table = Open(107, 107, 1043);
  ASSERT_NE(table, nullptr);
  const Units du(107);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(table->columnWidth(k), du.X(k == 0 ? 150 : 70)) << k;
  EXPECT_EQ(table->palette().color(QPalette::Base), QColor(Qt::white));

  WGridRows(1043, 1000);
  for (int row = 1; row <= 1000; ++row) {
    WGridPutCellString(1043, 1, row, "Label " + std::to_string(row));
    WGridPutCellDouble(1043, 2, row, row);
    WGridPutCellString(1043, 3, row, "0.1");
  }
  ASSERT_EQ(table->rowCount(), 1000);
  EXPECT_EQ(table->item(999, 0)->text(), "Label 1000");
  EXPECT_EQ(table->item(999, 1)->text(), "1000.0");
  EXPECT_FALSE(table->item(999, 1)->flags() & Qt::ItemIsEditable);
  WGridClearCell(1043, 3, 1000);
  EXPECT_EQ(table->item(999, 2)->text(), "");
  WGridRows(1043, 2);
  EXPECT_EQ(table->rowCount(), 2);
  LaidOut(table);
  EXPECT_FALSE(table->horizontalScrollBar()->isVisible());

  QWidget* window = WindowWidget(0);
  const QSize before = table->size();
  window->resize(window->size() + QSize(60, 40));
  EXPECT_TRUE(QTest::qWaitFor([&] { return table->size() == before + QSize(60, 40); }, 2000));
}

} // namespace
} // namespace zolt::kit

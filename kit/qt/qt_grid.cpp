/*
 * Builds a QTableWidget for a kit grid control and copies the model's cells into it.
 * BuildGridTable sets the column count, captions, widths and a single fixed row height from the
 * column template once. SyncGridTable then sets the row count and writes every cell, while
 * SyncGridCell rewrites one cell given 1-based indices. Both go through ShowCell, which creates
 * the item on first use, fixing its editability and alignment at that moment, and afterwards only
 * replaces text that differs.
 */
#include "kit/qt/qt_grid.h"

#include <algorithm>
#include <string>

#include <QHeaderView>
#include <QTableWidget>

#include "kit/kit_model.h"
#include "kit/qt/qt_latin1.h"

namespace zolt::kit {

namespace {

//! Puts the model's text into cell (`k`, `r`), both from 0, creating the item on first use.
void ShowCell(const Control& grid, QTableWidget* table, int k, int r)
{
  // The model's cells are indexed row first, then column, the reverse of this function's argument
  // order.
  const QString text = Latin1ToQt(grid.cells[r][k]);
  QTableWidgetItem* item = table->item(r, k);
  if (item == nullptr) {
    item = new QTableWidgetItem(text);
    // Editability and right alignment are set only when the item is created; later calls on an
    // existing item touch its text alone.
    if (grid.columns[k].readOnly)
      item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (grid.columns[k].kind == ControlKind::DoubleField)
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->setItem(r, k, item);
  } else if (item->text() != text) {
    item->setText(text);
  }
}

} // namespace

QTableWidget* BuildGridTable(const Control& grid,
                             QWidget* parent,
                             const DialogUnitsToPixels& toPixelsX,
                             const DialogUnitsToPixels& toPixelsY)
{
  auto* table = new QTableWidget(parent);
  const int columns = static_cast<int>(grid.columns.size());
  table->setColumnCount(columns);
  QStringList headers;
  int row_height = 0;
  for (int k = 0; k < columns; ++k) {
    headers << Latin1ToQt(grid.columns[k].caption);
    // Every row gets the tallest column height of the template; for example, columns 10 and 14
    // units high give rows of toPixelsY(14).
    row_height = std::max(row_height, toPixelsY(grid.columns[k].height));
  }
  table->setHorizontalHeaderLabels(headers);
  // Without columns, or with no column giving a height, rows fall back to 14 vertical dialog
  // units.
  if (row_height <= 0)
    row_height = toPixelsY(14);

  // Rows of the template's height; the header takes one such row and there are no row
  // numbers, so the template's columns fill the grid's rectangle.
  QHeaderView* rows = table->verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(1);
  rows->setDefaultSectionSize(row_height);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  QHeaderView* header = table->horizontalHeader();
  header->setMinimumSectionSize(1);
  header->setFixedHeight(row_height);
  for (int k = 0; k < columns; ++k)
    table->setColumnWidth(k, toPixelsX(grid.columns[k].width));
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table->setWordWrap(false);
  return table;
}

void SyncGridTable(const Control& grid, QTableWidget* table)
{
  if (grid.whiteBackground) {
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, Qt::white);
    table->setPalette(palette);
  }
  table->setRowCount(grid.rows);
  for (int r = 0; r < grid.rows; ++r)
    for (int k = 0; k < static_cast<int>(grid.columns.size()); ++k)
      ShowCell(grid, table, k, r);
}

void SyncGridCell(const Control& grid, QTableWidget* table, int column, int row)
{
  // The row is 1-based, so row == rowCount() is the last table row; a cell in a row the table has
  // not grown to yet, e.g. row 4 of a 3-row table, waits for SyncGridTable.
  if (!grid.HasCell(column, row) || row > table->rowCount())
    return;
  // Converts the 1-based model indices to Qt's 0-based ones.
  ShowCell(grid, table, column - 1, row - 1);
}

} // namespace zolt::kit

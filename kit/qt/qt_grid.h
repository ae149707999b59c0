//! \file The Qt view of a kit grid: a table whose columns and rows take the sizes of the
//! grid's column template, kept in step with the model row count by row count and cell by cell.
#ifndef ZOLT_KIT_QT_GRID_H
#define ZOLT_KIT_QT_GRID_H

#include <functional>

class QTableWidget;
class QWidget;

namespace zolt::kit {

struct Control;

// ---- Functions ---------------------------------------------------------------------------

//! Dialog units to pixels, horizontally or vertically.
using DialogUnitsToPixels = std::function<int(int)>;

//! A table for grid control `grid` in `parent`: column widths and the row height from the
//! column template, a header one row high, no row numbers, and a horizontal scroll bar only
//! where the columns do not fit.
QTableWidget* BuildGridTable(const Control& grid,
                             QWidget* parent,
                             const DialogUnitsToPixels& toPixelsX,
                             const DialogUnitsToPixels& toPixelsY);
//! Shows the row count, every cell and the background of `grid` in `table`.
void SyncGridTable(const Control& grid, QTableWidget* table);
//! Shows cell (`column`, `row`) of `grid`, both from 1, in `table`.
void SyncGridCell(const Control& grid, QTableWidget* table, int column, int row);

} // namespace zolt::kit

#endif

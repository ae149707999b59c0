//! \file The Qt side of the kit's numeric fields: their line edits, and the editors of grid
//! cells in double columns, take only what kit/number_input.h allows.
#ifndef ZOLT_KIT_NUMBER_VALIDATOR_H
#define ZOLT_KIT_NUMBER_VALIDATOR_H

#include <vector>

class QLineEdit;
class QTableWidget;

namespace zolt::kit {

// ---- Functions ---------------------------------------------------------------------------

//! `edit` refuses keys that would make its text no number of the kind (real or integer), and
//! drops an unfinished end ("1e-") when the user leaves it.
void RestrictToNumbers(QLineEdit* edit, bool real);
//! The same for the cell editors of the table's columns whose `realColumns` flag is set.
void RestrictCellsToNumbers(QTableWidget* table, std::vector<bool> realColumns);

} // namespace zolt::kit

#endif

//! \file The Qt side of the kit's numeric fields: their line edits, and the editors of grid
//! cells in double columns, take only what kit/number_input.h allows.
#ifndef ZOLT_KIT_NUMBER_VALIDATOR_H
#define ZOLT_KIT_NUMBER_VALIDATOR_H

#include <vector>

class QLineEdit;
class QString;
class QTableWidget;

namespace zolt::kit {

// ---- Functions ---------------------------------------------------------------------------

//! `edit` refuses keys that would make its text no number of the kind (real or integer), and
//! drops an unfinished end ("1e-") when the user leaves it; an unreadable entry ("1,5") it
//! holds while typed and refuses when left, showing the text the entry began on again.
void RestrictToNumbers(QLineEdit* edit, bool real);
//! The user begins an entry in a restricted `edit` whose text was `before`.
void BeginNumberEntry(QLineEdit* edit, const QString& before);
//! The same for the cell editors of the table's columns whose `realColumns` flag is set.
void RestrictCellsToNumbers(QTableWidget* table, std::vector<bool> realColumns);

} // namespace zolt::kit

#endif

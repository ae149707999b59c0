/*
 * Makes Qt line edits, and table cell editors in real columns, take only what the kit's number
 * rules allow. NumberValidator maps ClassifyNumberText onto Qt's states. On fixup it completes the
 * text, or restores the text the entry began on, which BeginNumberEntry records.
 * NumberCellDelegate puts the validator on each real-column editor it creates, records the cell's
 * text as the entry start, and repairs text that is not yet acceptable before it is written back
 * to the model.
 */
#include "kit/qt/number_validator.h"

#include <utility>

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QValidator>

#include "kit/number_input.h"

namespace zolt::kit {

namespace {

// Numeric texts are ASCII; anything else is refused by the classification.
class NumberValidator : public QValidator
{
public:
  NumberValidator(bool real, QObject* parent)
    : QValidator(parent)
    , real_(real)
  {
  }

  State validate(QString& input, int&) const override
  {
    // Unreadable text such as "1,5" is reported as Intermediate, so it stays in the edit while
    // typed and is only replaced on fixup.
    switch (ClassifyNumberText(input.toStdString(), real_)) {
      case NumberInput::Acceptable:
        return Acceptable;
      case NumberInput::Intermediate:
      case NumberInput::Unreadable:
        return Intermediate;
      case NumberInput::Invalid:
        break;
    }
    return Invalid;
  }

  void fixup(QString& input) const override
  {
    // If BeginEntry was never called, entry_start_ is empty, so an unreadable entry is cleared.
    input = QString::fromStdString(
      LeftNumberText(input.toStdString(), entry_start_.toStdString(), real_));
  }

  void BeginEntry(const QString& before) { entry_start_ = before; }

private:
  bool real_;
  QString entry_start_; // the text the current entry began on
};

class NumberCellDelegate : public QStyledItemDelegate
{
public:
  NumberCellDelegate(std::vector<bool> realColumns, QObject* parent)
    : QStyledItemDelegate(parent)
    , real_columns_(std::move(realColumns))
  {
  }

  QWidget* createEditor(QWidget* parent,
                        const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override
  {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Only line edits in real columns are restricted; other editors are left as the base delegate
    // makes them.
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit != nullptr && IsReal(index)) {
      RestrictToNumbers(edit, true);
      // The cell's current text becomes the entry start, so leaving an unreadable entry restores
      // the cell.
      BeginNumberEntry(edit, index.data().toString());
    }
    return editor;
  }

  void setModelData(QWidget* editor,
                    QAbstractItemModel* model,
                    const QModelIndex& index) const override
  {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // Text that is not yet acceptable, such as "1e-", goes through fixup and becomes "1" before
    // the base delegate stores the editor's text.
    if (edit != nullptr && IsReal(index) && !edit->hasAcceptableInput()) {
      QString text = edit->text();
      edit->validator()->fixup(text);
      edit->setText(text);
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }

private:
  bool IsReal(const QModelIndex& index) const
  {
    const auto column = static_cast<std::size_t>(index.column());
    // Columns beyond the end of the flags count as not real.
    return column < real_columns_.size() && real_columns_[column];
  }

  std::vector<bool> real_columns_;
};

} // namespace

void RestrictToNumbers(QLineEdit* edit, bool real)
{
  // The edit is the validator's parent, so the validator is deleted along with the edit.
  edit->setValidator(new NumberValidator(real, edit));
}

void BeginNumberEntry(QLineEdit* edit, const QString& before)
{
  // Edits with no validator or a different validator are left untouched.
  if (auto* v = dynamic_cast<NumberValidator*>(const_cast<QValidator*>(edit->validator())))
    v->BeginEntry(before);
}

void RestrictCellsToNumbers(QTableWidget* table, std::vector<bool> realColumns)
{
  // The table parents the delegate, which serves every column of the table.
  table->setItemDelegate(new NumberCellDelegate(std::move(realColumns), table));
}

} // namespace zolt::kit

/*
 * Implements the kit's Backend with Qt widgets. The model announces its changes through the
 * override methods, and QtView builds or updates the matching widgets; widget signals go back as
 * the model's User… calls and as posted events. Widgets are tracked in three maps, keyed by window
 * number, dialog id and (dialog, control) pair, through QPointer, so a widget deleted with its
 * parent reads as null. Dialog layouts are given in dialog units, converted with the dialog font's
 * metrics. The updating_ flag is raised whenever model state is written into widgets, so the
 * signals this causes are not reported back, and the one QtView is reached through the_view.
 */
#include "kit/qt/qt_view.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>

#include "kit/kit_model.h"
#include "kit/qt/qt_grid.h"
#include "kit/qt/qt_latin1.h"
#include "kit/qt/qt_text_view.h"
#include "kit/qt/number_validator.h"
#include "kit/resources.h"

namespace zolt::kit {

namespace {

//! The fonts the resources name are Windows fonts: their place is taken by the system's
//! sans-serif font at the same size ("Symbol" included: our texts are Latin-1, so its
//! plus-minus sign is the Latin-1 one).
QFont ResourceFont(int points, int weight = 400)
{
  // A size of 0 or less becomes 8 points, and weights of 700 and above are bold, all others
  // normal.
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(points > 0 ? points : 8);
  font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
  return font;
}

//! Dialog units to pixels by the dialog font's base units, as a dialog manager does: a
//! horizontal unit is a quarter of the average character width, a vertical unit an eighth of
//! the character height.
struct DialogUnits
{
  int base_x = 6;
  int base_y = 13;

  explicit DialogUnits(const QFont& font)
  {
    const QFontMetrics metrics(font);
    // The 52 letters' width divided by 26 is twice the average width, and (w + 1) / 2 rounds it;
    // e.g. 312 pixels give 312 / 26 = 12, then (12 + 1) / 2 = 6.
    const int width =
      metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    base_x = std::max(1, (width / 26 + 1) / 2);
    base_y = std::max(1, metrics.height());
  }
  // Both conversions round to the nearest pixel; e.g. 10 units with base_x 6 give (60 + 2) / 4 =
  // 15, and 10 units with base_y 13 give (130 + 4) / 8 = 16.
  int X(int du) const { return (du * base_x + 2) / 4; }
  int Y(int du) const { return (du * base_y + 4) / 8; }
  QRect Rect(const DialogRect& r) const { return QRect(X(r.x), Y(r.y), X(r.w), Y(r.h)); }
};

//! `text` broken at blanks into lines of at most `width` pixels, when the widget is tall
//! enough for more than one line (Windows buttons and check boxes wrap their captions so).
QString Wrapped(const QString& text, const QWidget* w, int indent)
{
  const QFontMetrics metrics(w->font());
  const int width = w->width() - indent;
  // No wrapping when the text fits in one line or the widget is not tall enough for two.
  if (metrics.horizontalAdvance(text) <= width || w->height() < 2 * metrics.height())
    return text;
  QStringList lines;
  QString line;
  // Runs of blanks collapse into one, and a single word wider than the width keeps a line of its
  // own, unbroken.
  for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + ' ' + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      lines << line;
      line = word;
    } else {
      line = longer;
    }
  }
  lines << line;
  return lines.join('\n');
}

class QtView;
// Set by QtView's constructor and cleared by its destructor; the widget event handlers and the
// free functions below reach the view through it.
QtView* the_view = nullptr;

//! A top-level window: its close box and the user's resizing become kit events.
class TopWindow : public QWidget
{
public:
  TopWindow(int number, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , number_(number)
  {
  }
  int number_;
  bool report_resize_ = false;

protected:
  void closeEvent(QCloseEvent* event) override
  {
    // Ignoring the close keeps the window open; the model's handler of EventCloseRequest decides
    // whether WindowClosing follows.
    event->ignore(); // the program decides
    PostEvent({ EventCloseRequest, number_, 0, 0 });
  }
  void resizeEvent(QResizeEvent* event) override;
};

//! The widget of one dialog: a plain surface with its controls at fixed places, except the
//! control named to take up a change of the window's size.
class DialogWidget : public QWidget
{
public:
  DialogWidget(int dialogId, QWidget* parent)
    : QWidget(parent)
    , dialog_id_(dialogId)
  {
  }
  int dialog_id_;
  QSize base_size_;
  // resize_base_ is the growing control's first geometry and base_size_ the dialog's size in
  // pixels, both taken when the dialog is built, so each resize is measured from them and not from
  // the previous size.
  QPointer<QWidget> resize_widget_;
  QRect resize_base_;
  std::vector<std::pair<QPointer<QWidget>, QRect>> followers_; //!< other controls, first places

protected:
  void mousePressEvent(QMouseEvent* event) override
  {
    // Reports the press with the host window's number and the position in this widget's
    // coordinates, then lets Qt handle the press as usual.
    PostEvent({ EventFrameMouseDown,
                WindowOfDialog(dialog_id_),
                static_cast<int>(event->position().x()),
                static_cast<int>(event->position().y()) });
    QWidget::mousePressEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override
  {
    QWidget::resizeEvent(event);
    if (resize_widget_ && base_size_.isValid()) {
      // The growth may be negative, but never shrinks the growing control below 10 pixels; e.g. a
      // control 100 wide in a dialog made 120 narrower grows by max(-120, -90) = -90.
      const QSize grow(std::max(size().width() - base_size_.width(), -resize_base_.width() + 10),
                       std::max(size().height() - base_size_.height(),
                                -resize_base_.height() + 10));
      resize_widget_->setGeometry(resize_base_.adjusted(0, 0, grow.width(), grow.height()));
      // The controls below and right of the growing one keep their distance to the edges.
      for (auto& [widget, base] : followers_)
        if (widget)
          widget->move(base.topLeft() +
                       QPoint(base.left() >= resize_base_.right() ? grow.width() : 0,
                              base.top() >= resize_base_.bottom() ? grow.height() : 0));
    }
  }
};

class QtView : public Backend
{
public:
  QtView() { the_view = this; }
  ~QtView() override
  {
    // Top windows are deleted only while the application object exists; a window Qt has already
    // deleted reads as null and is skipped.
    if (QCoreApplication::instance() != nullptr) // widgets cannot outlive the application
      for (auto& [n, w] : windows_)
        delete w.data();
    if (the_view == this)
      the_view = nullptr;
  }

  // ---- Model notifications ---------------------------------------------------------------

  void WindowOpened(int number) override
  {
    const Model& m = TheModel();
    const Window& w = m.windows.at(number);
    // Windows other than 0 are given window 0 as parent, while Qt::Window keeps each a separate
    // top-level window.
    QWidget* parent = number == 0 ? nullptr : windows_[0].data();
    // With CustomizeWindowHint only the buttons added below from the window's flags appear.
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (w.flags & SysMenuOn)
      flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (w.flags & MinButton)
      flags |= Qt::WindowMinimizeButtonHint;
    if (w.flags & MaxButton)
      flags |= Qt::WindowMaximizeButtonHint;
    if (w.flags & AlwaysOnTop)
      flags |= Qt::WindowStaysOnTopHint;
    auto* top = new TopWindow(number, parent, flags);
    windows_[number] = top;
    // Qt must not delete the window on close: WindowClosing deletes it and drops it from windows_.
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    QSize size(w.width, w.height);
    if (w.dialogId != 0) {
      DialogWidget* content = BuildDialog(w.dialogId, top);
      if (content != nullptr) {
        // A default width or height takes the dialog's own size in pixels.
        if (w.defaultWidth)
          size.setWidth(content->base_size_.width());
        if (w.defaultHeight)
          size.setHeight(content->base_size_.height());
        content->setGeometry(0, 0, size.width(), size.height());
      }
    }
    if (w.flags & FixedSize)
      top->setFixedSize(size);
    else
      top->resize(size);
    if (!w.defaultPosition)
      top->move(w.x, w.y);
    UpdateTitle(number);
    const Dialog* d = FindDialog(w.dialogId);
    // A window without a dialog, or whose dialog is already shown, appears now; otherwise
    // DialogChanged shows it once the dialog's shown flag is set.
    if (d == nullptr || d->shown)
      ShowWindow(top);
  }

  void WindowClosing(int number) override
  {
    if (auto it = windows_.find(number); it != windows_.end()) {
      // Deleting the top window deletes its dialog and control widgets too; their QPointers then
      // read as null.
      delete it->second.data();
      windows_.erase(it);
    }
  }

  void WindowChanged(int number) override { UpdateTitle(number); }

  void DialogLoaded(int dialogId) override
  {
    const Dialog* d = FindDialog(dialogId);
    if (d == nullptr)
      return;
    // A tab page is rebuilt by rebuilding the outermost dialog whose tab control holds it.
    if (d->parentDialog != 0) {
      DialogLoaded(d->parentDialog);
      return;
    }
    const auto w = windows_.find(d->hostWindow);
    if (w == windows_.end() || w->second == nullptr)
      return;
    // The old widget is deleted before rebuilding, and DropDialog forgets its controls, so no key
    // points to a dead widget.
    if (auto old = dialogs_.find(dialogId); old != dialogs_.end())
      delete old->second.data();
    DropDialog(dialogId);
    DialogWidget* content = BuildDialog(dialogId, w->second);
    if (content != nullptr) {
      content->setGeometry(0, 0, w->second->width(), w->second->height());
      content->show();
    }
  }

  void DialogUnloading(int dialogId) override
  {
    if (auto it = dialogs_.find(dialogId); it != dialogs_.end()) {
      const Dialog* d = FindDialog(dialogId);
      // A tab page belongs to its QTabWidget and is deleted with it.
      if (d == nullptr || d->parentDialog == 0) // pages go with their tab control
        delete it->second.data();
    }
    DropDialog(dialogId);
  }

  void DialogChanged(int dialogId) override
  {
    const Dialog* d = FindDialog(dialogId);
    if (d == nullptr || d->parentDialog != 0)
      return;
    UpdateTitle(d->hostWindow);
    const auto w = windows_.find(d->hostWindow);
    // A dialog that becomes shown reveals a host window that WindowOpened kept hidden.
    if (d->shown && w != windows_.end() && w->second != nullptr && !w->second->isVisible())
      ShowWindow(w->second);
  }

  void ControlChanged(int dialogId, int controlId) override
  {
    const auto it = controls_.find({ dialogId, controlId });
    if (it == controls_.end() || it->second == nullptr)
      return;
    const Control* c = FindControl(dialogId, controlId);
    if (c != nullptr)
      Sync(dialogId, *c, it->second);
  }

  void GridCellChanged(int dialogId, int controlId, int column, int row) override
  {
    const auto it = controls_.find({ dialogId, controlId });
    const Control* c = FindControl(dialogId, controlId);
    if (it == controls_.end() || it->second == nullptr || c == nullptr)
      return;
    // The previous value is restored, not cleared, so a nested sync leaves an outer one's true
    // flag in place.
    const bool was_updating = updating_;
    updating_ = true;
    SyncGridCell(*c, static_cast<QTableWidget*>(it->second.data()), column, row);
    updating_ = was_updating;
  }
  void EditorChanged(int number) override { ShowEditor(Top(number), number); }

  void EditorSelectionChanged(int number) override { ShowEditorSelection(Top(number), number); }

  bool WindowGeometry(int number, int& x, int& y, int& width, int& height) override
  {
    const auto it = windows_.find(number);
    if (it == windows_.end() || it->second == nullptr)
      return false;
    const QWidget* top = it->second;
    // The position includes the window frame, while width and height are those of the client area.
    x = top->frameGeometry().x();
    y = top->frameGeometry().y();
    width = top->width();
    height = top->height();
    return true;
  }

  // ---- Events and services ---------------------------------------------------------------

  void Wait() override
  {
    // Runs Qt's event loop until some handler has put an event into the model's queue.
    while (TheModel().queue.empty())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }

  // Handles pending events without waiting for new ones.
  void Peek() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }

  void ServeUntil(const std::atomic<bool>& finished,
                  const std::function<void()>& afterEvents) override
  {
    // The flag is checked after each batch of events; WakeUp lets another thread end the wait, so
    // the flag is seen soon after it is set.
    while (!finished.load()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      if (afterEvents)
        afterEvents();
    }
  }

  // A queued call that does nothing ends the wait of processEvents; Qt posts it thread-safely.
  void WakeUp() override
  {
    QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  }

  void MessageBox(std::string_view message, std::string_view title) override
  {
    ShowMessageBox(Latin1ToQt(message), title);
  }

  void MessageBoxNamingFile(std::string_view before,
                            std::string_view fileName,
                            std::string_view after,
                            std::string_view title) override
  {
    ShowMessageBox(Latin1ToQt(before) + FileNameToQt(fileName) + Latin1ToQt(after), title);
  }

  // The initial and returned names are in the file system's encoding; when the user cancels, the
  // dialog returns an empty name, and `name` stays as it was.
  bool SelectFile(std::string_view filter, int, std::string& name, std::string_view title) override
  {
    const QString chosen = QFileDialog::getOpenFileName(
      ActiveTop(), Latin1ToQt(title), FileNameToQt(name), QtFilter(filter));
    if (chosen.isEmpty())
      return false;
    name = QtToFileName(chosen);
    return true;
  }

  // ---- For widget tests ------------------------------------------------------------------

  QWidget* Widget(int dialogId, int controlId) const
  {
    // controlId 0 asks for the dialog's own widget, not a control.
    if (controlId == 0) {
      const auto it = dialogs_.find(dialogId);
      return it == dialogs_.end() ? nullptr : it->second.data();
    }
    const auto it = controls_.find({ dialogId, controlId });
    return it == controls_.end() ? nullptr : it->second.data();
  }

  QWidget* Top(int number) const
  {
    const auto it = windows_.find(number);
    return it == windows_.end() ? nullptr : it->second.data();
  }

  //! Escape and Enter that no control of dialog `dialogId` took; true when one pressed a button.
  bool DialogKey(int dialogId, const QKeyEvent* event) const
  {
    const Dialog* d = FindDialog(dialogId);
    // Escape is passed on to UserPressEscape, whose result is returned.
    if (d == nullptr || d->parentDialog != 0) // a tab page passes the key to its dialog
      return false;
    if (event->key() == Qt::Key_Escape)
      return UserPressEscape(dialogId);
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
      return false;
    const QWidget* focus = QApplication::focusWidget();
    // Zeros when the focus is in no registered control; FindControl then yields the control for
    // dialog 0, control 0.
    const auto [focus_dialog, focus_control] = FocusedControl(focus);
    const Control* c = FindControl(focus_dialog, focus_control);
    // Multi-line text and a grid cell being edited keep Enter for themselves.
    if (qobject_cast<const QPlainTextEdit*>(focus) != nullptr ||
        qobject_cast<const QTextEdit*>(focus) != nullptr || (c != nullptr && c->multiLine))
      return false;
    // An item view among the focus widget's ancestors means a list or grid cell editor has the
    // focus, so Enter stays there; the focus widget itself is skipped.
    for (const QWidget* w = focus; w != nullptr; w = w->parentWidget())
      if (w != focus && qobject_cast<const QAbstractItemView*>(w) != nullptr)
        return false;
    return UserPressEnter(dialogId, focus_dialog, focus_control);
  }

private:
  //! A message box with an OK button and no icon, shown until the user confirms it.
  void ShowMessageBox(const QString& message, std::string_view title)
  {
    QMessageBox box(QMessageBox::NoIcon, Latin1ToQt(title), message, QMessageBox::Ok, ActiveTop());
    box.setDefaultButton(QMessageBox::Ok);
    // Clears any icon the style gives the OK button.
    box.button(QMessageBox::Ok)->setIcon(QIcon()); // an OK button and no icon at all
    box.exec();
  }

  //! "Data files (*.dat)|*.dat|All files (*.*)|*.*|" to Qt's "Data files (*.dat);;All files (*)".
  static QString QtFilter(std::string_view filter)
  {
    // Parts come in description and pattern pairs; e.g. the example splits into five parts, pairs
    // start at 0 and 2, and the empty part after the last '|' is ignored.
    const QStringList parts = Latin1ToQt(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
      QString description = parts[i].trimmed();
      // A description's own parenthesised patterns are dropped so they are not shown twice; a
      // description that begins with '(' is kept whole.
      if (const int open = description.lastIndexOf('('); open > 0)
        description = description.left(open).trimmed();
      QString patterns = parts[i + 1];
      // Qt separates patterns with blanks instead of ';', and "*" stands for every file.
      patterns.replace(';', ' ');
      patterns.replace("*.*", "*");
      // A pair with an empty description is dropped.
      if (!description.isEmpty())
        filters << description + " (" + patterns + ")";
    }
    return filters.join(";;");
  }

  QWidget* ActiveTop() const
  {
    const Model& m = TheModel();
    // The current window's top widget, then window 0's, then null.
    if (QWidget* w = Top(m.currentWindow))
      return w;
    return Top(0);
  }

  static void ShowWindow(QWidget* top)
  {
    top->show();
    top->raise();
  }

  void UpdateTitle(int number)
  {
    const Model& m = TheModel();
    const auto w = m.windows.find(number);
    QWidget* top = Top(number);
    if (w == m.windows.end() || top == nullptr)
      return;
    std::string title = w->second.title;
    // A window without a title takes its dialog's caption.
    if (title.empty())
      if (const Dialog* d = FindDialog(w->second.dialogId))
        title = d->caption;
    top->setWindowTitle(w->second.titleIsFileName ? FileNameToQt(title) : Latin1ToQt(title));
  }

  //! Forgets the widgets of a dialog (they are deleted with their parent).
  void DropDialog(int dialogId)
  {
    dialogs_.erase(dialogId);
    for (auto it = controls_.begin(); it != controls_.end();)
      it = it->first.first == dialogId ? controls_.erase(it) : std::next(it);
  }

  DialogWidget* BuildDialog(int dialogId, QWidget* parent)
  {
    const Dialog* d = FindDialog(dialogId);
    if (d == nullptr)
      return nullptr;
    // Entries left from an earlier build are dropped; the old widgets themselves are not deleted
    // here.
    DropDialog(dialogId);
    auto* widget = new DialogWidget(dialogId, parent);
    dialogs_[dialogId] = widget;
    const QFont font = ResourceFont(d->fontPoints);
    widget->setFont(font);
    widget->setAutoFillBackground(true);
    const DialogUnits du(font);
    // The dialog's size in pixels from dialog units; WindowOpened and DialogWidget::resizeEvent
    // measure against it.
    widget->base_size_ = QSize(du.X(d->width), du.Y(d->height));
    widget->resize(widget->base_size_);

    const bool was_updating = updating_;
    // Raised while controls are built and first synced, so their initial values are not reported
    // to the model.
    updating_ = true;
    for (const Control& c : d->controls) {
      QWidget* w = BuildControl(dialogId, c, widget, du);
      if (w == nullptr)
        continue;
      controls_[{ dialogId, c.id }] = w;
      if (!c.fontName.empty())
        w->setFont(ResourceFont(c.fontPoints, c.fontWeight));
      if (c.kind == ControlKind::GroupBox)
        w->lower();
      // When no control matches resizeControl, resize_widget_ stays null and the dialog's controls
      // do not move on resize.
      if (c.id == d->resizeControl) {
        widget->resize_widget_ = w;
        widget->resize_base_ = w->geometry();
      } else {
        widget->followers_.emplace_back(w, w->geometry());
      }
      Sync(dialogId, c, w);
    }
    updating_ = was_updating;
    return widget;
  }

  QWidget* BuildControl(int dialogId, const Control& c, DialogWidget* parent, const DialogUnits& du)
  {
    const int id = c.id;
    QRect rect = du.Rect(c.rect);
    QWidget* w = nullptr;
    switch (c.kind) {
      case ControlKind::StaticText: {
        auto* label = new QLabel(parent);
        label->setAlignment((c.align == TextAlign::Right    ? Qt::AlignRight
                             : c.align == TextAlign::Centre ? Qt::AlignHCenter
                                                            : Qt::AlignLeft) |
                            Qt::AlignTop);
        // Labels wrap only when at least 16 dialog units high, i.e. two lines of the 8-unit
        // character height.
        label->setWordWrap(c.rect.h >= 16);
        w = label;
        break;
      }
      case ControlKind::GroupBox:
        w = new QGroupBox(parent);
        break;
      case ControlKind::PushButton: {
        auto* button = new QPushButton(parent);
        button->setDefault(c.defaultButton);
        // Auto-default is off so a focused button does not take over Enter; DialogKey decides what
        // Enter presses.
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, button, [this, dialogId, id] {
          if (!updating_)
            UserPushButton(dialogId, id);
        });
        w = button;
        break;
      }
      case ControlKind::CheckBox: {
        auto* box = new QCheckBox(parent);
        QObject::connect(box, &QCheckBox::clicked, box, [this, dialogId, id](bool checked) {
          if (!updating_)
            UserSetCheck(dialogId, id, checked ? 1 : 0);
        });
        w = box;
        break;
      }
      case ControlKind::TextField:
      case ControlKind::IntegerField:
      case ControlKind::DoubleField: {
        auto* edit = new QLineEdit(parent);
        if (c.maxLength > 0)
          edit->setMaxLength(c.maxLength);
        if (c.align == TextAlign::Right)
          edit->setAlignment(Qt::AlignRight);
        // Integer and double fields take only numbers, the double ones real numbers.
        if (c.kind != ControlKind::TextField)
          RestrictToNumbers(edit, c.kind == ControlKind::DoubleField);
        ConnectEdit(edit, dialogId, id);
        w = edit;
        break;
      }
      case ControlKind::SpinField: {
        auto* spin = new QSpinBox(parent);
        // Without a range in the model the spin box spans -1000000000 to 1000000000.
        spin->setRange(c.hasRange ? c.rangeMin : -1000000000, c.hasRange ? c.rangeMax : 1000000000);
        // Typing in the spin box's own line edit is reported like a text field, and each new value
        // also goes to the model as decimal text.
        ConnectEdit(spin->findChild<QLineEdit*>(), dialogId, id);
        QObject::connect(spin, &QSpinBox::valueChanged, spin, [this, dialogId, id](int value) {
          if (!updating_)
            UserSetText(dialogId, id, std::to_string(value));
        });
        w = spin;
        break;
      }
      case ControlKind::ListBox: {
        auto* list = new QListWidget(parent);
        list->setSelectionMode(c.multiSelection ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QObject::connect(
          list, &QListWidget::itemSelectionChanged, list, [this, list, dialogId, id] {
            if (updating_)
              return;
            // One flag per list row, 1 for selected, so a multi-selection is reported whole on
            // every change.
            std::vector<std::int32_t> flags(static_cast<std::size_t>(list->count()), 0);
            for (int i = 0; i < list->count(); ++i)
              flags[i] = list->item(i)->isSelected() ? 1 : 0;
            UserSetSelection(dialogId, id, flags);
          });
        w = list;
        break;
      }
      case ControlKind::DropDownList:
      case ControlKind::ComboEdit: {
        auto* combo = new QComboBox(parent);
        if (c.kind == ControlKind::ComboEdit) {
          combo->setEditable(true);
          combo->setInsertPolicy(QComboBox::NoInsert);
          // The editable line of a ComboEdit reports typing like a text field.
          ConnectEdit(combo->lineEdit(), dialogId, id);
        }
        QObject::connect(
          combo, &QComboBox::currentIndexChanged, combo, [this, dialogId, id](int index) {
            // Index -1, an empty or cleared combo, is not reported; model options count from 1.
            if (!updating_ && index >= 0)
              UserSetOption(dialogId, id, index + 1);
          });
        // The rectangle includes the dropped-down list; the closed combo is one line high.
        rect.setHeight(std::min(rect.height(), std::max(du.Y(12), combo->sizeHint().height())));
        w = combo;
        break;
      }
      case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        w = bar;
        break;
      }
      case ControlKind::TabControl: {
        auto* tabs = new QTabWidget(parent);
        for (const int page : c.pages) {
          const Dialog* pd = FindDialog(page);
          // Pages are built without a parent; addTab reparents them, and BuildDialog registers
          // each in dialogs_ under its own dialog id.
          DialogWidget* page_widget = BuildDialog(page, nullptr);
          if (pd == nullptr || page_widget == nullptr)
            continue;
          tabs->addTab(page_widget, Latin1ToQt(pd->caption));
        }
        QObject::connect(
          tabs, &QTabWidget::currentChanged, tabs, [this, tabs, dialogId, id](int index) {
            if (updating_ || index < 0)
              return;
            const auto* page = dynamic_cast<DialogWidget*>(tabs->widget(index));
            if (page != nullptr)
              UserSetTab(dialogId, id, page->dialog_id_);
          });
        w = tabs;
        break;
      }
      case ControlKind::Grid: {
        auto* table = BuildGridTable(
          c, parent, [&du](int x) { return du.X(x); }, [&du](int y) { return du.Y(y); });
        std::vector<bool> real_columns;
        for (const auto& column : c.columns)
          real_columns.push_back(column.kind == ControlKind::DoubleField);
        RestrictCellsToNumbers(table, std::move(real_columns));
        QObject::connect(
          table,
          &QTableWidget::cellChanged,
          table,
          [this, table, dialogId, id](int row, int column) {
            if (!updating_)
              UserSetCell(
                dialogId, id, column + 1, row + 1, QtToLatin1(table->item(row, column)->text()));
          });
        w = table;
        break;
      }
      case ControlKind::Picture: {
        auto* picture = new QLabel(parent);
        picture->setAlignment(Qt::AlignCenter);
        w = picture;
        break;
      }
    }
    w->setGeometry(rect);
    return w;
  }

  //! Typing changes the model at once; leaving a changed field reports it.
  void ConnectEdit(QLineEdit* edit, int dialogId, int id)
  {
    if (edit == nullptr)
      return;
    QObject::connect(
      edit, &QLineEdit::textEdited, edit, [this, edit, dialogId, id](const QString& text) {
        if (updating_)
          return;
        // The zoltEdited property marks typing not yet reported by editingFinished; the first
        // keystroke after a report gives BeginNumberEntry the model's text, the one a refused
        // number entry is set back to.
        if (!edit->property("zoltEdited").toBool())
          if (const Control* c = FindControl(dialogId, id))
            BeginNumberEntry(edit, Latin1ToQt(c->text));
        // Each keystroke updates the model's text at once.
        UserEditText(dialogId, id, ModelText(dialogId, id, text));
        edit->setProperty("zoltEdited", true);
      });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, edit, dialogId, id] {
      if (updating_ || !edit->property("zoltEdited").toBool())
        return;
      // Clearing the flag first means a second editingFinished without new typing is ignored; the
      // text is sent again because leaving may have completed it, and the report names the control
      // that now has the focus, or this one when the focus is in no control of this dialog.
      edit->setProperty("zoltEdited", false);
      UserEditText(dialogId, id, ModelText(dialogId, id, edit->text())); // as completed on leaving
      UserLeftField(dialogId, id, FocusedControl(dialogId, id));
    });
  }

  //! What the user typed into a control, as the model keeps it: a file name as the file
  //! system's bytes, any other text as Latin-1.
  static std::string ModelText(int dialogId, int id, const QString& text)
  {
    const Control* c = FindControl(dialogId, id);
    // A control holding a file name keeps the file system's bytes; an unknown control is treated
    // as plain text.
    return c != nullptr && c->fileName ? QtToFileName(text) : QtToLatin1(text);
  }

  //! Dialog and control whose widget holds `focus`; zeros when none does.
  std::pair<int, int> FocusedControl(const QWidget* focus) const
  {
    if (focus != nullptr)
      for (const auto& [key, widget] : controls_)
        if (widget != nullptr && (widget == focus || widget->isAncestorOf(focus)))
          return key;
    return { 0, 0 };
  }

  //! The control of dialog `dialogId` that has the input focus (`otherwise` when none has).
  int FocusedControl(int dialogId, int otherwise) const
  {
    const QWidget* focus = QApplication::focusWidget();
    for (const auto& [key, widget] : controls_)
      if (key.first == dialogId && widget != nullptr && focus != nullptr &&
          (widget == focus || widget->isAncestorOf(focus)))
        return key.second;
    return otherwise;
  }

  //! Shows control `c` in widget `w`.
  void Sync(int dialogId, const Control& c, QWidget* w)
  {
    const bool was_updating = updating_;
    updating_ = true;
    // A file name is decoded from the file system's encoding, any other text as Latin-1.
    const QString text = c.fileName ? FileNameToQt(c.text) : Latin1ToQt(c.text);
    switch (c.kind) {
      case ControlKind::StaticText:
        static_cast<QLabel*>(w)->setText(text);
        break;
      case ControlKind::GroupBox:
        static_cast<QGroupBox*>(w)->setTitle(text);
        break;
      case ControlKind::PushButton: {
        auto* button = static_cast<QPushButton*>(w);
        if (c.imageId != 0) {
          const QPixmap pixmap(QString::fromStdString(BitmapResourcePath(c.imageId)));
          button->setIcon(QIcon(pixmap));
          button->setIconSize(pixmap.size());
          button->setText(QString());
        } else {
          // The indent leaves room beside the text: 8 pixels on a button, 22 for a check box's
          // indicator.
          button->setText(Wrapped(text, button, 8));
        }
        break;
      }
      case ControlKind::CheckBox: {
        auto* box = static_cast<QCheckBox*>(w);
        box->setText(Wrapped(text, box, 22));
        box->setChecked(c.checked != 0);
        break;
      }
      case ControlKind::TextField:
      case ControlKind::IntegerField:
      case ControlKind::DoubleField: {
        auto* edit = static_cast<QLineEdit*>(w);
        // Writing only differing text leaves the user's cursor position and undo history in place
        // while the model echoes typed text.
        if (edit->text() != text)
          edit->setText(text);
        // readOnlyStyle makes the field read-only even when its state is not FieldReadOnly.
        edit->setReadOnly(c.state == FieldReadOnly || c.readOnlyStyle);
        if (c.whiteBackground) {
          QPalette palette = edit->palette();
          palette.setColor(QPalette::Base, Qt::white);
          edit->setPalette(palette);
        }
        break;
      }
      case ControlKind::SpinField: {
        auto* spin = static_cast<QSpinBox*>(w);
        bool ok = false;
        // Text that is not an integer leaves the spin box's value as it was.
        const int value = text.trimmed().toInt(&ok);
        if (ok)
          spin->setValue(value);
        spin->setReadOnly(c.state == FieldReadOnly);
        break;
      }
      case ControlKind::ListBox: {
        auto* list = static_cast<QListWidget*>(w);
        // The items are replaced only when they differ from the model's, then each row's selection
        // is set; rows beyond c.selected are unselected.
        bool same = list->count() == static_cast<int>(c.items.size());
        for (int i = 0; same && i < list->count(); ++i)
          same = list->item(i)->text() == Latin1ToQt(c.items[i]);
        if (!same) {
          list->clear();
          for (const std::string& item : c.items)
            list->addItem(Latin1ToQt(item));
        }
        for (int i = 0; i < list->count(); ++i)
          list->item(i)->setSelected(i < static_cast<int>(c.selected.size()) && c.selected[i]);
        break;
      }
      case ControlKind::DropDownList:
      case ControlKind::ComboEdit: {
        auto* combo = static_cast<QComboBox*>(w);
        bool same = combo->count() == static_cast<int>(c.items.size());
        for (int i = 0; same && i < combo->count(); ++i)
          same = combo->itemText(i) == Latin1ToQt(c.items[i]);
        if (!same) {
          combo->clear();
          for (const std::string& item : c.items)
            combo->addItem(Latin1ToQt(item));
        }
        // Model options count from 1; option 0 gives index -1, no current item.
        combo->setCurrentIndex(c.option - 1);
        if (c.kind == ControlKind::ComboEdit && combo->lineEdit()->text() != text)
          combo->lineEdit()->setText(text);
        break;
      }
      case ControlKind::ProgressBar: {
        auto* bar = static_cast<QProgressBar*>(w);
        // A rangeMax below rangeMin collapses the range to rangeMin, and the value is clamped into
        // it.
        bar->setRange(c.rangeMin, std::max(c.rangeMin, c.rangeMax));
        bar->setValue(std::clamp(c.progress, bar->minimum(), bar->maximum()));
        break;
      }
      case ControlKind::TabControl: {
        auto* tabs = static_cast<QTabWidget*>(w);
        // The tab whose page is the dialog currentPage is selected; when none matches, the current
        // tab stays.
        for (int i = 0; i < tabs->count(); ++i)
          if (const auto* page = dynamic_cast<DialogWidget*>(tabs->widget(i));
              page != nullptr && page->dialog_id_ == c.currentPage)
            tabs->setCurrentIndex(i);
        break;
      }
      case ControlKind::Grid:
        SyncGridTable(c, static_cast<QTableWidget*>(w));
        break;
      case ControlKind::Picture: {
        auto* picture = static_cast<QLabel*>(w);
        // An image held in the model takes precedence over a bitmap resource; with neither, the
        // picture stays as it was.
        if (c.picture)
          picture->setPixmap(QPixmap::fromImage(*c.picture));
        else if (c.imageId != 0)
          picture->setPixmap(QPixmap(QString::fromStdString(BitmapResourcePath(c.imageId))));
        break;
      }
    }
    // Hidden means not shown at all; disabled greys; read-only keeps edit fields readable.
    w->setHidden(c.state == FieldHidden);
    const bool editable = c.kind == ControlKind::TextField || c.kind == ControlKind::IntegerField ||
                          c.kind == ControlKind::DoubleField || c.kind == ControlKind::SpinField;
    if (c.state != FieldHidden)
      w->setEnabled(c.state == FieldEnabled || (c.state == FieldReadOnly && editable));
    const Dialog* d = FindDialog(dialogId);
    // The dialog's focus control takes the focus only when visible and not already focused.
    if (d != nullptr && d->focus == c.id && !w->hasFocus() && w->isVisible())
      w->setFocus();
    updating_ = was_updating;
  }

  // Top-level windows by window number.
  std::map<int, QPointer<TopWindow>> windows_;
  // Dialog widgets by dialog id, tab pages included.
  std::map<int, QPointer<DialogWidget>> dialogs_;
  // Control widgets by dialog id and control id.
  std::map<std::pair<int, int>, QPointer<QWidget>> controls_;
  bool updating_ = false; // set while the view follows the model: no echo back as events
};

void DialogWidget::keyPressEvent(QKeyEvent* event)
{
  // Keys that no control took reach this handler through Qt's propagation to the parent; a pressed
  // button ends the key here.
  if (the_view != nullptr && the_view->DialogKey(dialog_id_, event))
    return;
  QWidget::keyPressEvent(event);
}

void TopWindow::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  const Model& m = TheModel();
  const auto w = m.windows.find(number_);
  if (w == m.windows.end())
    return;
  // The window's dialog widget follows the window's size, which in turn moves its growing control
  // and its followers.
  if (QWidget* content = the_view->Widget(w->second.dialogId, 0))
    content->resize(size());
  // Only a visible window that the user can resize reports its new size.
  if (isVisible() && (w->second.flags & FixedSize) == 0)
    PostEvent({ EventResize, number_, width(), height() });
}

} // namespace

std::unique_ptr<Backend> MakeQtView()
{
  // Constructing the view also makes it the_view.
  return std::make_unique<QtView>();
}

QWidget* WidgetOf(int dialogId, int controlId)
{
  return the_view == nullptr ? nullptr : the_view->Widget(dialogId, controlId);
}

QWidget* WindowWidget(int windowNumber)
{
  return the_view == nullptr ? nullptr : the_view->Top(windowNumber);
}

} // namespace zolt::kit

/*
 * Shows a kit text editor's text, held in the model and looked up by window number through
 * FindEditor, in a read-only scroll area that paints only the lines currently in view. Vertical
 * scrolling counts whole lines and horizontal scrolling counts pixels; TABs expand to stops every
 * eight columns, the same way for drawing, column measuring and mouse hit testing. Clicks, drags
 * and Select All send the new selection to the model through UserSetEditorSelection, and painting
 * reads the selection back from the model. ShowEditor rebuilds the menu bar and view inside a
 * top-level widget, and ShowEditorSelection later finds that view again by its object name.
 */
#include "kit/qt/qt_text_view.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "kit/kit_model.h"
#include "kit/qt/qt_latin1.h"
#include "kit/text_editor.h"

namespace zolt::kit {

namespace {

constexpr int TAB_COLUMNS = 8;
constexpr int MARGIN = 4; //!< [px] left of the text

//! The column after character `c` shown at `column`: a TAB reaches the next tab stop.
int ColumnAfter(int column, char c)
{
  // For example, a TAB at column 3 reaches 8 and a TAB at column 8 reaches 16; any other character
  // advances by one.
  return c == '\t' ? (column / TAB_COLUMNS + 1) * TAB_COLUMNS : column + 1;
}

//! The text of an editor, read-only: lines are drawn from the model's text as they come into
//! sight; the caret and selection go back to the model.
class EditorView : public QAbstractScrollArea
{
public:
  EditorView(int windowNumber, QWidget* parent)
    : QAbstractScrollArea(parent)
    , window_(windowNumber)
  {
    setObjectName("zoltEditorView");
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(font);
    viewport()->setFont(font);
    viewport()->setCursor(Qt::IBeamCursor);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(p);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    const QFontMetrics metrics(font);
    // Both metrics are kept at least 1 because VisibleLines and OffsetAt divide by them.
    char_width_ = std::max(1, metrics.horizontalAdvance('0'));
    line_height_ = std::max(1, metrics.lineSpacing());
    ascent_ = metrics.ascent();
    // The widest line, in shown columns, is measured once here and only bounds the horizontal
    // scroll range; a changed text gets a new view, because EditorChanged calls ShowEditor.
    const Editor* e = FindEditor(window_);
    if (e != nullptr)
      for (std::size_t line = 0; line < e->lineStarts.size(); ++line)
        max_columns_ = std::max(max_columns_, Column(*e, line, LineEnd(*e, line)));
    UpdateScrollBars();
  }

  //! Follows the model's selection; `scroll` brings it into view, centred when it is far.
  void ShowSelection(bool scroll)
  {
    const Editor* e = FindEditor(window_);
    if (e == nullptr)
      return;
    if (scroll) {
      // The earlier end of the selection is the one brought into view, whichever of caret and
      // anchor it is.
      const std::size_t at = std::min(e->selectionStart, e->caret);
      const int line = LineOf(*e, at);
      const int first = verticalScrollBar()->value();
      const int shown = VisibleLines();
      if (line < first || line >= first + shown)
        verticalScrollBar()->setValue(line - shown / 2);
      const int x = Column(*e, line, at) * char_width_;
      QScrollBar* h = horizontalScrollBar();
      // Horizontally the target counts as visible up to four characters short of the right edge;
      // otherwise it is placed a quarter of the viewport's width from the left.
      if (x < h->value() || x > h->value() + viewport()->width() - 4 * char_width_)
        h->setValue(std::max(0, x - viewport()->width() / 4));
    }
    viewport()->update();
  }

protected:
  void resizeEvent(QResizeEvent* event) override
  {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
  }

  void paintEvent(QPaintEvent*) override
  {
    const Editor* e = FindEditor(window_);
    if (e == nullptr)
      return;
    QPainter painter(viewport());
    // The caret can lie before the anchor, so the selection is ordered before comparing it with
    // line bounds.
    const std::size_t from = std::min(e->selectionStart, e->caret);
    const std::size_t to = std::max(e->selectionStart, e->caret);
    const int first = verticalScrollBar()->value();
    const int x0 = MARGIN - horizontalScrollBar()->value();
    const int lines = static_cast<int>(e->lineStarts.size());
    // k runs up to VisibleLines inclusive so that a partly shown line at the bottom is drawn too.
    for (int k = 0; k <= VisibleLines() && first + k < lines; ++k) {
      const int line = first + k;
      const int top = k * line_height_;
      const std::size_t start = e->lineStarts[line];
      const std::size_t end = LineEnd(*e, line);
      const QString shown = Expanded(*e, start, end);
      // from <= end includes a selection that begins on this line's '\n', so a selected line break
      // is still marked.
      if (from < to && from <= end && to > start) {
        // The selection on this line, its line end included when it goes on.
        const int c0 = Column(*e, line, std::max(from, start));
        // A selection that runs past this line's end extends the band by one column, showing that
        // the line break is selected.
        const int c1 = to > end ? Column(*e, line, end) + 1 : Column(*e, line, to);
        const QRect band(x0 + c0 * char_width_, top, (c1 - c0) * char_width_, line_height_);
        painter.fillRect(band, palette().highlight());
        painter.setPen(palette().color(QPalette::Text));
        // The text is drawn twice: in the normal colour everywhere, then in the highlight colour
        // clipped to the band, so only glyphs inside the selection change colour; save and restore
        // drop the clip before the next line.
        painter.drawText(x0, top + ascent_, shown);
        painter.save();
        painter.setClipRect(band);
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(x0, top + ascent_, shown);
        painter.restore();
      } else {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(x0, top + ascent_, shown);
      }
    }
  }

  void mousePressEvent(QMouseEvent* event) override
  {
    if (event->button() != Qt::LeftButton)
      return;
    const std::size_t at = OffsetAt(event->position().toPoint());
    const Editor* e = FindEditor(window_);
    // Shift-click keeps the model's anchor and moves only the caret; a plain click collapses the
    // selection at the clicked offset.
    const bool extend = (event->modifiers() & Qt::ShiftModifier) && e != nullptr;
    UserSetEditorSelection(window_, extend ? e->selectionStart : at, at);
    viewport()->update();
  }

  void mouseMoveEvent(QMouseEvent* event) override
  {
    const Editor* e = FindEditor(window_);
    if (e == nullptr || !(event->buttons() & Qt::LeftButton))
      return;
    // Dragging keeps the anchor from the press and moves the caret under the mouse.
    UserSetEditorSelection(window_, e->selectionStart, OffsetAt(event->position().toPoint()));
    viewport()->update();
  }

  void keyPressEvent(QKeyEvent* event) override
  {
    const Editor* e = FindEditor(window_);
    // Copy puts the selected bytes on the clipboard, decoded as Latin-1; an empty selection copies
    // an empty text.
    if (e != nullptr && event->matches(QKeySequence::Copy)) {
      const std::size_t from = std::min(e->selectionStart, e->caret);
      const std::size_t to = std::max(e->selectionStart, e->caret);
      QApplication::clipboard()->setText(
        Latin1ToQt(std::string_view(e->text.data() + from, to - from)));
      return;
    }
    if (e != nullptr && event->matches(QKeySequence::SelectAll)) {
      UserSetEditorSelection(window_, 0, e->text.size());
      viewport()->update();
      return;
    }
    // Ctrl+Home and Ctrl+End only scroll; the caret stays where it is.
    if (event->matches(QKeySequence::MoveToStartOfDocument)) {
      verticalScrollBar()->setValue(0);
      return;
    }
    if (event->matches(QKeySequence::MoveToEndOfDocument)) {
      verticalScrollBar()->setValue(verticalScrollBar()->maximum());
      return;
    }
    // Other keys go to QAbstractScrollArea, which moves the scroll bars for page and arrow keys.
    QAbstractScrollArea::keyPressEvent(event);
  }

private:
  // For every line but the last this is the offset of its '\n'; for the last line the text's final
  // character is taken as its '\n', and an empty text gives 0.
  static std::size_t LineEnd(const Editor& e, std::size_t line)
  {
    // Each line ends with its '\n', which is not shown.
    return line + 1 < e.lineStarts.size() ? e.lineStarts[line + 1] - 1
                                          : std::max(e.text.size(), std::size_t{ 1 }) - 1;
  }

  static int LineOf(const Editor& e, std::size_t offset)
  {
    const auto it = std::upper_bound(e.lineStarts.begin(), e.lineStarts.end(), offset);
    return static_cast<int>(std::max<std::ptrdiff_t>(it - e.lineStarts.begin() - 1, 0));
  }

  //! The shown column of `offset` in `line`, TABs reaching the next stop.
  static int Column(const Editor& e, std::size_t line, std::size_t offset)
  {
    int column = 0;
    // The loop also stops at the end of the text, so an offset past it yields the column of the
    // text's end.
    for (std::size_t i = e.lineStarts[line]; i < offset && i < e.text.size(); ++i)
      column = ColumnAfter(column, e.text[i]);
    return column;
  }

  static QString Expanded(const Editor& e, std::size_t start, std::size_t end)
  {
    std::string s;
    // The reservation is only a lower bound: each TAB can add up to eight characters.
    s.reserve(end - start);
    for (std::size_t i = start; i < end; ++i) {
      if (e.text[i] == '\t')
        s.append(TAB_COLUMNS - s.size() % TAB_COLUMNS, ' ');
      else
        s += e.text[i];
    }
    return Latin1ToQt(s);
  }

  // Counts only whole lines, and at least one, so a viewport lower than a line still scrolls line
  // by line.
  int VisibleLines() const { return std::max(1, viewport()->height() / line_height_); }

  std::size_t OffsetAt(QPoint p) const
  {
    const Editor* e = FindEditor(window_);
    if (e == nullptr || e->lineStarts.empty())
      return 0;
    const int lines = static_cast<int>(e->lineStarts.size());
    // The row under the point is clamped to an existing line, so clicks below the text land on the
    // last line.
    const int line = std::clamp(verticalScrollBar()->value() + p.y() / line_height_, 0, lines - 1);
    const int target =
      (p.x() - MARGIN + horizontalScrollBar()->value() + char_width_ / 2) / char_width_;
    const std::size_t end = LineEnd(*e, static_cast<std::size_t>(line));
    int column = 0;
    for (std::size_t i = e->lineStarts[line]; i < end; ++i) {
      const int next = ColumnAfter(column, e->text[i]);
      if (next > target)
        return target - column <= next - target ? i : i + 1;
      column = next;
    }
    // A point beyond the line's last column selects the line's end.
    return end;
  }

  void UpdateScrollBars()
  {
    const Editor* e = FindEditor(window_);
    const int lines = e == nullptr ? 0 : static_cast<int>(e->lineStarts.size());
    // The vertical range lets the last line reach the bottom row of the view, not the top.
    verticalScrollBar()->setRange(0, std::max(0, lines - VisibleLines()));
    verticalScrollBar()->setPageStep(VisibleLines());
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(
      0, std::max(0, MARGIN + (max_columns_ + 1) * char_width_ - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(char_width_);
  }

  int window_;
  int char_width_ = 8;
  int line_height_ = 16;
  int ascent_ = 12;
  int max_columns_ = 0;
};

} // namespace

void ShowEditor(QWidget* top, int windowNumber)
{
  const Editor* e = FindEditor(windowNumber);
  if (top == nullptr || e == nullptr)
    return;
  // Deleting the previous menu bar and view, found by object name, lets ShowEditor run again for
  // each change of the editor.
  delete top->findChild<QMenuBar*>("zoltEditorMenu", Qt::FindDirectChildrenOnly);
  delete top->findChild<QAbstractScrollArea*>("zoltEditorView", Qt::FindDirectChildrenOnly);
  // A layout other than a QVBoxLayout is replaced by one without margins or spacing, so the menu
  // bar and the view fill the window.
  auto* layout = qobject_cast<QVBoxLayout*>(top->layout());
  if (layout == nullptr) {
    delete top->layout();
    layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  auto* bar = new QMenuBar(top);
  bar->setObjectName("zoltEditorMenu");
  bar->setNativeMenuBar(false);
  for (const MenuItem& item : e->menu) {
    QAction* action = bar->addAction(Latin1ToQt(item.text));
    // Each menu entry posts EventMenuSelect with the window number and its item id; the connection
    // ends when the bar is deleted.
    QObject::connect(action, &QAction::triggered, bar, [windowNumber, id = item.id] {
      PostEvent({ EventMenuSelect, windowNumber, id, 0 });
    });
  }
  layout->setMenuBar(bar);
  auto* view = new EditorView(windowNumber, top);
  layout->addWidget(view);
  view->setFocus();
}

void ShowEditorSelection(QWidget* top, int windowNumber)
{
  const Editor* e = FindEditor(windowNumber);
  if (top == nullptr || e == nullptr)
    return;
  if (auto* view =
        top->findChild<QAbstractScrollArea*>("zoltEditorView", Qt::FindDirectChildrenOnly))
    static_cast<EditorView*>(view)->ShowSelection(e->scrollToSelection);
}

} // namespace zolt::kit

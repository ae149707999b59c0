/*
 * Shows the results window as a loop of its own: it opens a child window beside the root, puts the
 * remembered page and error mode in it, and redraws the grid for the current run on every pass. A
 * field change or a mouse click in a frame rereads the percent box and both main-dialog
 * selections, then chooses the run again with RunToShow; the navigation buttons move among
 * selected runs with NavigateRun. Only the Close button or this window's own close request end the
 * loop, with dialog 101 selected again.
 */
#include "app/results_window.h"

#include "app/main_window.h"
#include "kit/kit.h"
#include "tables/run_tables.h"

namespace zolt::app {

std::int32_t resultsPage = PAGE_TRANSPORT;
std::int32_t resultsPercent = 1;

namespace {

using namespace zolt::kit;

constexpr const char* RESULTS_TITLE = "Data";
constexpr int MODELESS = 3; //!< WDialogShow mode

//! Where the window opens: at two thirds of the root window's width, as high as the root.
int OpenResultsWindow()
{
  KitSelectWindow(0);
  const int width = KitWindowInfo(InfoWidth);
  const int height = KitWindowInfo(InfoHeight);
  const int left = KitWindowInfo(InfoLeft);
  const int top = KitWindowInfo(InfoTop);
  // With a root window 900 wide at left 100, the results window's left edge is 100 + 600 = 700,
  // its top and height those of the root.
  const int window = WindowOpenChild(RESULTS_WINDOW_FLAGS,
                                     left + (2 * width) / 3,
                                     top,
                                     KIT_DEFAULT,
                                     height,
                                     RESULTS_DIALOG,
                                     RESULTS_TITLE);
  KitSelectWindow(window);
  return window;
}

void CloseResultsWindow(int window)
{
  // The two event kinds enabled for this window are turned off again, so the main loop does not
  // receive them after it closes.
  KitEnableEvent(EventFieldChanged, 0);
  KitEnableEvent(EventFrameMouseDown, 0);
  WDialogUnload(RESULTS_DIALOG);
  WindowCloseChild(window);
  WDialogSelect(MAIN_DIALOG);
}

bool IsNavigationButton(int id, RunStep& step)
{
  switch (id) {
    case ID_FIRST_RUN:
      step = RunStep::First;
      return true;
    case ID_PREVIOUS_RUN:
      step = RunStep::Previous;
      return true;
    case ID_NEXT_RUN:
      step = RunStep::Next;
      return true;
    case ID_LAST_RUN:
      step = RunStep::Last;
      return true;
    default:
      return false;
  }
}

} // namespace

void FillResultsGrid(int page, int r, const ResultRowFlags& rowFlags, int percent)
{
  const std::vector<ResultsRow> rows = ResultsPageRows(page, r, rowFlags, percent);
  const int count = static_cast<int>(rows.size());
  WGridRows(ID_RESULTS_GRID, count);
  if (count == 0) {
    // The grid keeps one row: blank it, so that no value of another page or run stays in it.
    for (int column = 1; column <= 3; ++column)
      WGridClearCell(ID_RESULTS_GRID, column, 1);
    return;
  }
  for (int row = 1; row <= count; ++row) {
    const ResultsRow& shown = rows[row - 1];
    WGridPutCellString(ID_RESULTS_GRID, 1, row, shown.label);
    WGridPutCellDouble(ID_RESULTS_GRID, 2, row, shown.value);
    // Rows without an error, those of the conditions page, get their third cell cleared so no
    // earlier error text stays beside them.
    if (shown.hasError)
      WGridPutCellString(ID_RESULTS_GRID, 3, row, shown.error);
    else
      WGridClearCell(ID_RESULTS_GRID, 3, row);
  }
}

void ShowResultsWindow()
{
  ResultRowFlags rowFlags;
  // The flags are computed once when the window opens and kept for all later passes.
  ComputeResultRowFlags(rowFlags);
  const int window = OpenResultsWindow();
  WDialogPutOption(ID_PAGE_LIST, resultsPage);
  WDialogSetField(ID_PAGE_LIST);
  WDialogPutCheckBox(ID_ERROR_PERCENT, resultsPercent);

  // r starts at 1; RunToShow moves it to the first selected run when run 1 is not selected.
  int r = 1;
  bool reread = true; // the selections changed: choose the run again
  for (;;) {
    if (reread) {
      r = RunToShow(r, tables::runSelection, tables::runCount);
      WDialogSelect(RESULTS_DIALOG);
      KitEnableEvent(EventFieldChanged, 1);
      KitEnableEvent(EventFrameMouseDown, 1);
      reread = false;
    }
    // The window's title is the list line of the run shown.
    WindowTitle(tables::runListLines[r].Trimmed());
    // The page is read from its list on every pass and kept in resultsPage, so the next opening
    // starts on it.
    resultsPage = WDialogGetMenu(ID_PAGE_LIST);
    FillResultsGrid(resultsPage, r, rowFlags, resultsPercent);
    WDialogShow(MODELESS);

    int type = EventNone;
    KitEvent event;
    KitWaitEvent(type, event);
    RunStep step{};
    if (type == EventFieldChanged || type == EventFrameMouseDown) {
      resultsPercent = WDialogGetCheckBox(ID_ERROR_PERCENT);
      // The main dialog is made current so that the list selections are read from it; the next
      // pass selects dialog 107 again.
      WDialogSelect(MAIN_DIALOG);
      output::ReadRunListSelection();
      output::ReadCollisionListSelection();
      reread = true;
    } else if (type == EventPushButton && IsNavigationButton(event.value1, step)) {
      // Navigation leaves the selections as they are and only moves r.
      r = NavigateRun(step, r, tables::runSelection, tables::runCount);
    } else if ((type == EventPushButton && event.value1 == ID_CLOSE_RESULTS) ||
               (type == EventCloseRequest && event.windowNumber == window)) {
      CloseResultsWindow(window);
      return;
    }
    // Close requests of other windows, the root window's included, are ignored.
  }
}

} // namespace zolt::app

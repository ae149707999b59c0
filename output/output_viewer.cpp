// The "Save and view" viewer: the output file in the kit's text editor, searched from its menu
// and from the selections of the main dialog's lists.
#include <span>
#include <string>

#include "kit/kit.h"
#include "kit/text_editor.h"
#include "output/file/output_file.h"
#include "output/main_lists.h"
#include "output/save_data_dialog.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::output {

namespace {

using namespace zolt::kit;

// Options of the editor: view only, and values that belong to the kit.
constexpr int EDITOR_OPTIONS[] = { 288, 4, 9 };
constexpr int OK_BUTTON = 1;

// Searches: the menu's from the caret ignoring case, then once more from the start; the lists'
// from the start, case-sensitive. All select the match and scroll it into view.
constexpr int MENU_SEARCH = FindFromCaret | FindIgnoreCase | FindSelect | FindScroll; // 43
constexpr int MENU_SEARCH_AGAIN = FindIgnoreCase | FindSelect | FindScroll;           // 42
constexpr int LIST_SEARCH = FindSelect | FindScroll;                                  // 40

//! Reads the run list's selection and searches the head of the highest selected run's block.
void FollowRunList()
{
  ReadRunListSelection();
  const std::span<const std::int32_t> flags(&tables::runSelection[1],
                                            static_cast<std::size_t>(tables::LoadedRunCount()));
  if (const int k = HighestSelected(flags); k > 0)
    WEditFind(RunBlockHead(k), LIST_SEARCH);
}

//! Reads the collision list's selection and searches the highest selected process's label.
void FollowCollisionList()
{
  ReadCollisionListSelection();
  for (int p = tables::LoadedProcessCount(); p >= 1; --p)
    if (tables::collisions[p].collisionSelected != 0) {
      WEditFind(tables::collisions[p].collisionLabel.Trimmed(), LIST_SEARCH);
      return;
    }
}

} // namespace

std::string_view SearchWordOf(int menuItem)
{
  switch (menuItem) {
    case ITEM_MOBILITY:
      return "mobility";
    case ITEM_DIFFUSION:
      return "diffusion";
    case ITEM_ENERGY:
      return "energy";
    case ITEM_POWER:
      return "power";
    case ITEM_VELOCITY:
      return "velocity";
    default:
      return "";
  }
}

std::string RunBlockHead(int k)
{
  const std::string line = tables::runListLines[k].Padded();
  return line.substr(0, line.find(' '));
}

int HighestSelected(std::span<const std::int32_t> flags)
{
  for (std::size_t k = flags.size(); k > 0; --k)
    if (flags[k - 1] != 0)
      return static_cast<int>(k);
  return 0;
}

void ViewOutputFile()
{
  const std::string name = tables::outputFileName.Trimmed();
  KitSelectWindow(0);
  const int width = KitWindowInfo(InfoWidth);
  const int window = WindowOpenChild(VIEWER_WINDOW_FLAGS,
                                     KitWindowInfo(InfoLeft) + (2 * width) / 3,
                                     KitWindowInfo(InfoTop),
                                     (3 * width) / 2,
                                     KitWindowInfo(InfoHeight),
                                     0,
                                     "");
  WindowFileTitle(name);
  WEditFile(
    name, EDIT_VIEW_ONLY, VIEWER_MENU, EDITOR_OPTIONS[0], EDITOR_OPTIONS[1], EDITOR_OPTIONS[2]);
  WDialogSelect(MAIN_DIALOG);
  KitEnableEvent(EventFieldChanged, 1);

  for (;;) {
    int type = EventNone;
    KitEvent event;
    KitWaitEvent(type, event);
    if (type == EventMenuSelect) {
      const std::string_view word = SearchWordOf(event.value1);
      if (!word.empty() && !WEditFind(word, MENU_SEARCH))
        WEditFind(word, MENU_SEARCH_AGAIN);
    } else if (type == EventFieldChanged && event.value1 == event.value2) {
      const int format = tables::outputFormat;
      if (format == FORMAT_RUN_BY_RUN && event.value1 == MAIN_RUN_LIST)
        FollowRunList();
      else if ((format == FORMAT_TABLES_VS_FIELD || format == FORMAT_TABLES_VS_ENERGY) &&
               event.value1 == MAIN_COLLISION_LIST)
        FollowCollisionList();
    } else if (type == EventPushButton) {
      // A button of the main dialog ends the viewing, without its own action.
      if (event.value1 != OK_BUTTON)
        break;
    } else if (type == EventCloseRequest && event.windowNumber == window) {
      break;
    }
  }
  KitEnableEvent(EventFieldChanged, 0);
  WindowCloseChild(window);
}

} // namespace zolt::output

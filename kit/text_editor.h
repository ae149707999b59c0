//! \file The kit's text editor: a file shown read-only in a window, with the items of one of the
//! program's menus in its menu bar, and searches that select what they find.
#ifndef ZOLT_KIT_TEXT_EDITOR_H
#define ZOLT_KIT_TEXT_EDITOR_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kit/menus.h"

namespace zolt::kit {

// ---- Types -------------------------------------------------------------------------------

//! WEditFind flags; they add up (43: from the caret, ignoring case, selecting and scrolling).
enum EditFindFlag : int
{
  FindFromCaret = 1,  //!< from the caret (else from the start of the text)
  FindIgnoreCase = 2, //!< letters match in either case
  FindSelect = 8,     //!< the match becomes the selection, with the caret at its end
  FindScroll = 32,    //!< the match is scrolled into view
};

//! WEditFile mode: the file is shown, not edited.
constexpr int EDIT_VIEW_ONLY = 2;

//! The editor of one window (Window::editor).
struct Editor
{
  std::string fileName;
  std::string text;                    //!< Latin-1; every line ends with '\n'
  std::vector<std::size_t> lineStarts; //!< offset of each line in `text`
  std::vector<MenuItem> menu;          //!< items of the menu bar
  std::size_t selectionStart = 0;      //!< selected text [selectionStart, caret)
  std::size_t caret = 0;
  bool scrollToSelection = false; //!< the view brings the selection into view
};

// ---- Functions ---------------------------------------------------------------------------

//! Opens file `fileName` in the text editor of the current window, read-only whatever `mode`,
//! with the items of menu `menuId` (0: none) in its menu bar: choosing one posts a menu-select
//! event with the item's id. CR LF and a lone CR end a line like LF. The option values are
//! accepted and not used. False, with an empty text, when the file cannot be read.
bool WEditFile(std::string_view fileName,
               int mode,
               int menuId,
               int option1 = 0,
               int option2 = 0,
               int option3 = 0);
//! Searches `text` in the editor of the current window as `flags` say (EditFindFlag); false,
//! with nothing changed, when it is not found.
bool WEditFind(std::string_view text, int flags);

//! Where `needle` is found in `text` from `from` on (std::string::npos when nowhere);
//! `ignoreCase` folds the letters of Latin-1.
std::size_t FindText(std::string_view text,
                     std::string_view needle,
                     std::size_t from,
                     bool ignoreCase);

//! The editor of window `windowNumber`, or nullptr.
const Editor* FindEditor(int windowNumber);
//! For the view: the user moved the caret or the selection (no event).
void UserSetEditorSelection(int windowNumber, std::size_t selectionStart, std::size_t caret);

} // namespace zolt::kit

#endif

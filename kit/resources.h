//! \file Dialog templates from the program's resources: resource scripts (a subset of the
//! Windows resource-script syntax) and dialog-description texts.
//!
//! Resource script: `<id> DIALOGEX x, y, w, h` (or DIALOG) with optional CAPTION, FONT,
//! STYLE and EXSTYLE lines, then BEGIN ... END holding control lines in dialog units:
//!   LTEXT/RTEXT/CTEXT/GROUPBOX/PUSHBUTTON/DEFPUSHBUTTON/CHECKBOX/AUTOCHECKBOX "text", id, x, y, w,
//!   h [, styles] EDITTEXT/LISTBOX/COMBOBOX id, x, y, w, h [, styles] CONTROL "text", id, class,
//!   styles, x, y, w, h [, extended styles]
//! with the classes "Static" (SS_BITMAP: picture field), "Button", "Edit", "ListBox",
//! "ComboBox", "msctls_progress32", "SysTabControl32", "ZoltGrid" and "INTEGERSPIN" (an integer
//! spin field). Comments, #include,
//! #define and other top-level statements are passed over.
//!
//! Description text of dialog N (resource file dialog_N.txt), sections of lines; ';' starts
//! a comment:
//!   [Dialog]  flags resize-control 0
//!   [Fields]  id double [(format)] | id integer | id spin | id text | id file
//!             (file: a text field holding a file name, the file system's bytes)
//!   [Ranges]  id min max                  (integer fields, spin fields, progress bars)
//!   [Checks]  id 0|1
//!   [Menus]   id count selected "item" ...
//!   [Lengths] id characters
//!   [Colours] id white | id RRGGBB         (background)
//!   [Fonts]   id "name" points weight
//!   [Tabs]    tab-id page-dialog ...
//!   [Grids]   grid-id template-dialog max-rows
#ifndef ZOLT_KIT_RESOURCES_H
#define ZOLT_KIT_RESOURCES_H

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit_model.h"

class QString;

namespace zolt::kit {

// ---- Functions ---------------------------------------------------------------------------

//! Parses every dialog of a resource script (UTF-8; texts become Latin-1) into `dialogs`.
//! Returns false with a message naming the line on a syntax error.
bool ParseResourceScript(std::string_view script,
                         std::map<int, Dialog>& dialogs,
                         std::string& error);
//! Applies a description text to a parsed dialog.
bool ApplyDialogDescription(std::string_view description, Dialog& dialog, std::string& error);

//! The template of dialog `dialogId` from the embedded resources (parsed once), or nullptr.
const Dialog* DialogTemplate(int dialogId);
//! Adds or replaces templates from texts, as tests need; the description (may be empty)
//! applies to every dialog of the script.
bool RegisterDialogTemplates(std::string_view script,
                             std::string_view description,
                             std::string& error);
//! Messages of resource files that failed to parse (empty when all parsed).
const std::string& ResourceErrors();

//! The lines of a text, each without its '\n' and a '\r' before it; a text that ends with '\n'
//! ends with an empty line.
std::vector<std::string_view> TextLines(std::string_view text);
//! The bytes of the embedded resource file `path` (":/resources/..."); false when there is none.
bool ReadResourceFile(const QString& path, std::string& text);

//! Resource path of bitmap `imageId` (":/resources/bitmap_<id>.png").
std::string BitmapResourcePath(int imageId);

//! UTF-8 to Latin-1 (characters beyond Latin-1 become '?'), and back.
std::string Utf8ToLatin1(std::string_view s);
std::string Latin1ToUtf8(std::string_view s);

} // namespace zolt::kit

#endif

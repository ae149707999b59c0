//! \file The Qt view of the kit's text editor: a read-only view that draws only the lines in
//! sight, so that a file of tens of megabytes opens at once, under the menu bar of its menu.
#ifndef ZOLT_KIT_QT_TEXT_VIEW_H
#define ZOLT_KIT_QT_TEXT_VIEW_H

class QWidget;

namespace zolt::kit {

// ---- Functions ---------------------------------------------------------------------------

//! Builds the editor of window `windowNumber` (kit/text_editor.h) afresh inside its top-level
//! widget `top`: the menu bar and the text.
void ShowEditor(QWidget* top, int windowNumber);
//! Shows the editor's selection, scrolled into view when the editor asks for it.
void ShowEditorSelection(QWidget* top, int windowNumber);

} // namespace zolt::kit

#endif

//! \file The Qt view of the kit model: real widgets built from the model, kept in sync with
//! it, and the user's actions turned into kit events.
#ifndef ZOLT_KIT_QT_VIEW_H
#define ZOLT_KIT_QT_VIEW_H

#include <memory>

#include "kit/kit_backend.h"

class QWidget;

namespace zolt::kit {

// ---- Functions ---------------------------------------------------------------------------

//! A new Qt view; needs a QApplication.
std::unique_ptr<Backend> MakeQtView();
//! The widget that shows control `controlId` of dialog `dialogId` (the dialog's own widget for
//! controlId 0), or nullptr; for widget tests.
QWidget* WidgetOf(int dialogId, int controlId);
//! The top-level widget of window `windowNumber`, or nullptr.
QWidget* WindowWidget(int windowNumber);

} // namespace zolt::kit

#endif

//! \file What shows the kit model and supplies the user: the Qt view or a test script.
#ifndef ZOLT_KIT_KIT_BACKEND_H
#define ZOLT_KIT_KIT_BACKEND_H

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace zolt::kit {

// ---- Types -------------------------------------------------------------------------------

//! The model calls the notifications after each change (before a removal); a backend that
//! shows nothing ignores them.
class Backend
{
public:
  virtual ~Backend() = default;

  //! True for a test script: KitInitialise keeps it instead of choosing a backend.
  virtual bool IsScript() const { return false; }

  virtual void WindowOpened(int /*windowNumber*/) {}
  virtual void WindowClosing(int /*windowNumber*/) {}
  virtual void WindowChanged(int /*windowNumber*/) {}
  //! A dialog was loaded or reloaded: build its widgets afresh.
  virtual void DialogLoaded(int /*dialogId*/) {}
  virtual void DialogUnloading(int /*dialogId*/) {}
  //! Caption or shown state of a dialog changed.
  virtual void DialogChanged(int /*dialogId*/) {}
  virtual void ControlChanged(int /*dialogId*/, int /*controlId*/) {}
  //! One cell of a grid changed (its row count and other cells did not).
  virtual void GridCellChanged(int /*dialogId*/, int /*controlId*/, int /*column*/, int /*row*/) {}
  //! The text editor of a window was filled (WEditFile), or its selection moved (WEditFind).
  virtual void EditorChanged(int /*windowNumber*/) {}
  virtual void EditorSelectionChanged(int /*windowNumber*/) {}
  //! Screen geometry of an open window [px]; false: use the model's.
  virtual bool WindowGeometry(int /*windowNumber*/,
                              int& /*x*/,
                              int& /*y*/,
                              int& /*width*/,
                              int& /*height*/)
  {
    return false;
  }

  //! Returns when the event queue holds an event (a script may instead end the test).
  virtual void Wait() = 0;
  //! Gives pending user actions a chance to reach the queue; never blocks.
  virtual void Peek() = 0;
  virtual void MessageBox(std::string_view message, std::string_view title) = 0;
  //! A message box whose text holds a file name between two Latin-1 parts; a backend that
  //! shows no text to a user takes the three parts as one text.
  virtual void MessageBoxNamingFile(std::string_view before,
                                    std::string_view fileName,
                                    std::string_view after,
                                    std::string_view title)
  {
    MessageBox(std::string(before) + std::string(fileName) + std::string(after), title);
  }
  virtual bool SelectFile(std::string_view filter,
                          int flags,
                          std::string& name,
                          std::string_view title) = 0;
  //! Local time of day [ms].
  virtual int LocalTimeMs();
  //! Returns when `finished`, set by another thread, is true. A view keeps its windows painted
  //! and collects the user's actions meanwhile, calling `afterEvents` after each round of
  //! them; the default only waits.
  virtual void ServeUntil(const std::atomic<bool>& finished,
                          const std::function<void()>& afterEvents);
  //! Called from another thread after it set the flag ServeUntil waits for.
  virtual void WakeUp() {}
};

// ---- Functions ---------------------------------------------------------------------------

//! The backend in use (never null).
Backend& CurrentBackend();
//! Installs `backend` (not owned; nullptr: back to the choice of KitInitialise).
void SetBackend(Backend* backend);

} // namespace zolt::kit

#endif

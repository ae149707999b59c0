/*
 * Supplies a kit backend that runs on the Qt event loop. Wait handles Qt events, blocking for
 * more, until the shared model's queue holds an event. Peek handles pending events without
 * blocking.
 */
#include "kit/qt_view.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "kit/kit_model.h"

namespace zolt::kit {

namespace {

class QtView : public Backend
{
public:
  void Wait() override
  {
    while (TheModel().queue.empty())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  void Peek() override { QCoreApplication::processEvents(); }
  void MessageBox(std::string_view, std::string_view) override {}
  bool SelectFile(std::string_view, int, std::string&, std::string_view) override { return false; }
};

} // namespace

std::unique_ptr<Backend> MakeQtView()
{
  return std::make_unique<QtView>();
}

QWidget* WidgetOf(int, int)
{
  return nullptr;
}

QWidget* WindowWidget(int)
{
  return nullptr;
}

} // namespace zolt::kit

// Starts the program: the Qt application that the kit's view needs, then the main program.
#include <QApplication>
#include <QIcon>

#include "app/main_window.h"
#include "kit/kit.h"

int main(int argc, char** argv)
{
  QApplication application(argc, argv);
  QApplication::setApplicationName("ZOLT");
  QApplication::setWindowIcon(QIcon(":/resources/icon.png"));
  zolt::app::MainWindowLoop();
  zolt::kit::KitShutdown();
  return 0;
}

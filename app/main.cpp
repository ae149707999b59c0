// Starts the program: the Qt application that the kit's view needs, then the main program.
#include <clocale>

#include <QApplication>
#include <QIcon>

#include "app/main_window.h"
#include "kit/kit.h"
#include "output/file/file_size_signal.h"

int main(int argc, char** argv)
{
  QApplication application(argc, argv);
  // Qt adopts the user's locale; numbers are read and written with a decimal point whatever
  // the locale says (fields, settings, the output file and plot labels).
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("ZOLT");
  QApplication::setWindowIcon(QIcon(":/resources/icon.png"));
  zolt::output::IgnoreFileSizeSignal();
  zolt::app::MainWindowLoop();
  zolt::kit::KitShutdown();
  return 0;
}

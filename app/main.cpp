// Starts the program. The main window arrives with the GUI kit; until then a placeholder.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
  QApplication application(argc, argv);
  QLabel placeholder("ZOLT: the main window is not built yet.");
  placeholder.setWindowTitle("ZOLT");
  placeholder.setMargin(24);
  placeholder.show();
  return application.exec();
}

// The yardstick for SpoolVault's start: an empty Qt main window, shown, and
// the program ended once it has been painted, as "spoolvault
// --quit-when-shown" ends.
#include <QApplication>
#include <QMainWindow>

#include "platform/quit_when_painted.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(951, 504);
  new sv::QuitWhenPainted(&window);
  window.show();
  return QApplication::exec();
}

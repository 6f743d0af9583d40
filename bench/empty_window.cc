// The yardstick for SpoolVault's start: an empty Qt main window, shown, and
// the program ended once its event loop runs.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(951, 504);
  window.show();
  QTimer::singleShot(0, &window, [] { QApplication::exit(0); });
  return QApplication::exec();
}

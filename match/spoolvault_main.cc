// SpoolVault: the desktop program.
#include <QApplication>

#include "engine/engine_state.h"
#include "match/program_start.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The QApplication exists before the engine starts; RunProgram gets Qt's argument list.
  sv::EngineStartup();
  return sv::RunProgram(QApplication::arguments());
}

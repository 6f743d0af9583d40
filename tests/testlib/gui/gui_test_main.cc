// Entry point of the window tests: GoogleTest runs the cases, QTest drives the
// widgets, and one QApplication on Qt's offscreen platform lives for the run.
#include <gtest/gtest.h>

#include <QApplication>

#include "engine/engine_state.h"
#include "support/locale.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  sv::SetLocaleOverride(sv::LocaleFacts{});
  sv::EngineStartup();
  return RUN_ALL_TESTS();
}

# Our stand-ins for the platform's controls, form scaler, dialogs and report
# engine, on Qt 6.
set(SV_PLATFORM_SOURCES
  ${CMAKE_SOURCE_DIR}/platform/report_dialogs.cc
  ${CMAKE_SOURCE_DIR}/platform/report_paint.cc
  ${CMAKE_SOURCE_DIR}/platform/report_system.cc
)

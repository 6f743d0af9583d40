# Our stand-ins for the platform's controls, form scaler, dialogs and report
# engine, on Qt 6.
set(SV_PLATFORM_SOURCES
  ${CMAKE_SOURCE_DIR}/platform/accessible_names.cc
  ${CMAKE_SOURCE_DIR}/platform/colour_dialog.cc
  ${CMAKE_SOURCE_DIR}/platform/dialog_seam.cc
  ${CMAKE_SOURCE_DIR}/platform/engine_boxes.cc
  ${CMAKE_SOURCE_DIR}/platform/field_text.cc
  ${CMAKE_SOURCE_DIR}/platform/gt_form.cc
  ${CMAKE_SOURCE_DIR}/platform/qt_guard.cc
  ${CMAKE_SOURCE_DIR}/platform/report_dialogs.cc
  ${CMAKE_SOURCE_DIR}/platform/report_paint.cc
  ${CMAKE_SOURCE_DIR}/platform/report_system.cc
  ${CMAKE_SOURCE_DIR}/platform/shell_open.cc
  ${CMAKE_SOURCE_DIR}/platform/tz_edit.cc
  ${CMAKE_SOURCE_DIR}/platform/tz_grid.cc
  ${CMAKE_SOURCE_DIR}/platform/tz_navigator.cc
  ${CMAKE_SOURCE_DIR}/platform/tz_text.cc
)

# The user port shows the message dialog of support/, which the window library
# builds on top of this one, so it is built there too.
list(APPEND SV_SUPPORT_WINDOW_SOURCES
  ${CMAKE_SOURCE_DIR}/platform/qt_user_port.cc
)

# Sources of support/, listed by hand so that a file lands in the library it belongs to.
set(SV_SUPPORT_SOURCES
  ${CMAKE_SOURCE_DIR}/support/codepage.cc
  ${CMAKE_SOURCE_DIR}/support/dialog_layout.cc
  ${CMAKE_SOURCE_DIR}/support/file_names.cc
  ${CMAKE_SOURCE_DIR}/support/files.cc
  ${CMAKE_SOURCE_DIR}/support/locale.cc
  ${CMAKE_SOURCE_DIR}/support/numbers.cc
  ${CMAKE_SOURCE_DIR}/support/sysfile.cc
  ${CMAKE_SOURCE_DIR}/support/text.cc
  ${CMAKE_SOURCE_DIR}/support/vector_unit.cc
)

# The message and input dialog (Qt): built into the window library.
set(SV_SUPPORT_WINDOW_SOURCES
  ${CMAKE_SOURCE_DIR}/support/message_dialog.cc
)

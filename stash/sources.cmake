# Sources of stash/, listed by hand so that a file lands in the library it belongs to.
# The stash logic that runs without a display: part of the core.
set(SV_STASH_SOURCES
  ${CMAKE_SOURCE_DIR}/stash/add_from.cc
  ${CMAKE_SOURCE_DIR}/stash/report_document.cc
  ${CMAKE_SOURCE_DIR}/stash/stash_editor.cc
  ${CMAKE_SOURCE_DIR}/stash/stash_listing.cc
)

# Window classes of stash/ (Qt): built into the window library.
set(SV_STASH_WINDOW_SOURCES
  ${CMAKE_SOURCE_DIR}/stash/fm_addfrom.cc
  ${CMAKE_SOURCE_DIR}/stash/fm_ownspool.cc
  ${CMAKE_SOURCE_DIR}/stash/stash_report.cc
)

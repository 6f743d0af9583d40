# Sources of match/, listed by hand so that a file lands in the library it belongs to.
set(SV_MATCH_SOURCES
  ${CMAKE_SOURCE_DIR}/match/colour.cc
  ${CMAKE_SOURCE_DIR}/match/colour_match.cc
  ${CMAKE_SOURCE_DIR}/match/data_folder.cc
  ${CMAKE_SOURCE_DIR}/match/main_form_steps.cc
  ${CMAKE_SOURCE_DIR}/match/master_scan.cc
  ${CMAKE_SOURCE_DIR}/match/match_listing.cc
  ${CMAKE_SOURCE_DIR}/match/palette_list.cc
  ${CMAKE_SOURCE_DIR}/match/program_tables.cc
  ${CMAKE_SOURCE_DIR}/match/result_browsing.cc
  ${CMAKE_SOURCE_DIR}/match/source_key.cc
  ${CMAKE_SOURCE_DIR}/match/thread_chart.cc
)

# Window classes of match/ (Qt): built into the window library.
set(SV_MATCH_WINDOW_SOURCES
  ${CMAKE_SOURCE_DIR}/match/artwork.cc
  ${CMAKE_SOURCE_DIR}/match/chip_panel.cc
  ${CMAKE_SOURCE_DIR}/match/fm_compare.cc
  ${CMAKE_SOURCE_DIR}/match/form_parts.cc
  ${CMAKE_SOURCE_DIR}/match/fm_main.cc
  ${CMAKE_SOURCE_DIR}/match/fm_scomp.cc
  ${CMAKE_SOURCE_DIR}/match/program_start.cc
  ${CMAKE_SOURCE_DIR}/match/splash_window.cc
)

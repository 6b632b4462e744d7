# scripts/build.sh against a small copy of the page table wiring (tests/scripts): a build with
# nothing changed builds no pages and relinks nothing, and every change to a page input is built
# and reaches the program.
add_test(NAME build_script_rebuilds_only_what_changed
  COMMAND bash "${CMAKE_SOURCE_DIR}/tests/scripts/rebuild_only_what_changed.sh" "${CMAKE_SOURCE_DIR}")
set_tests_properties(build_script_rebuilds_only_what_changed PROPERTIES LABELS slow TIMEOUT 900)

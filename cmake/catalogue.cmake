# The built-in outlet catalogue: data/catalogue.txt is turned into a C++ table at build time by a
# small host program, and the generated source joins the core library.
add_executable(catalogue_gen "${CMAKE_SOURCE_DIR}/cmake/catalogue_gen.cpp")

set(catalogue_data "${CMAKE_SOURCE_DIR}/data/catalogue.txt")
set(catalogue_table "${CMAKE_BINARY_DIR}/generated/catalogue_table.cpp")
add_custom_command(
  OUTPUT "${catalogue_table}"
  COMMAND catalogue_gen "${catalogue_data}" "${catalogue_table}"
  DEPENDS catalogue_gen "${catalogue_data}"
  COMMENT "Generating the outlet catalogue table"
  VERBATIM)
target_sources(zelvra_core PRIVATE "${catalogue_table}")

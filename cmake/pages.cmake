# The embedded page table: every file of the page export (ZELVRA_PAGES_DIR, out/) becomes one entry
# of a table compiled into the executable. The generator runs on every build, which also catches
# files added to or removed from out/ without a new configure step; it is cheap when the export did
# not change and then leaves its outputs untouched, so the table is recompiled and the program
# relinked only when the content of out/ changed (see cmake/embed_pages.cpp).

add_executable(embed_pages "${CMAKE_SOURCE_DIR}/cmake/embed_pages.cpp")
target_link_libraries(embed_pages PRIVATE PkgConfig::BROTLI OpenSSL::Crypto)

file(GLOB zelvra_page_files "${ZELVRA_PAGES_DIR}/*")
if(NOT zelvra_page_files)
  message(WARNING "No page export in ${ZELVRA_PAGES_DIR}: the executable will carry an empty page "
                  "table. Build the pages first (npm run build, or scripts/build.sh).")
endif()

set(zelvra_pages_blob "${CMAKE_BINARY_DIR}/generated/pages_blob.bin")
set(zelvra_pages_source "${CMAKE_BINARY_DIR}/generated/pages_table.cpp")
add_custom_target(zelvra_pages_embed
  COMMAND embed_pages "${ZELVRA_PAGES_DIR}" "${zelvra_pages_blob}" "${zelvra_pages_source}"
  BYPRODUCTS "${zelvra_pages_blob}" "${zelvra_pages_source}" "${zelvra_pages_source}.digest"
  VERBATIM)
set_source_files_properties("${zelvra_pages_source}" PROPERTIES OBJECT_DEPENDS "${zelvra_pages_blob}")

add_library(zelvra_pages STATIC "${zelvra_pages_source}")
add_dependencies(zelvra_pages zelvra_pages_embed)
target_include_directories(zelvra_pages PRIVATE "${CMAKE_SOURCE_DIR}/src")
# The look-up in the window library reads the table, so whatever links that library gets it too.
target_link_libraries(zelvra_gui PUBLIC zelvra_pages)

# The window icons travel with the page table.
set(zelvra_icon_files
  "${CMAKE_SOURCE_DIR}/icons/32x32.png" "${CMAKE_SOURCE_DIR}/icons/128x128.png"
  "${CMAKE_SOURCE_DIR}/icons/128x128@2x.png")
target_sources(zelvra_pages PRIVATE "${CMAKE_SOURCE_DIR}/cmake/icons_data.cpp")
set_source_files_properties("${CMAKE_SOURCE_DIR}/cmake/icons_data.cpp" PROPERTIES
  OBJECT_DEPENDS "${zelvra_icon_files}"
  COMPILE_DEFINITIONS "ZELVRA_ICONS_DIR=\"${CMAKE_SOURCE_DIR}/icons\"")

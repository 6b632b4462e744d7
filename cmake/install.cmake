# `cmake --install build` puts the program, its desktop entry and its hicolor icons under the prefix.
# The rules are added once the whole project is read, because the executable is defined after the
# build-time steps.
include(GNUInstallDirs)

function(zelvra_install_rules)
  if(TARGET zelvra)
    install(TARGETS zelvra RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  endif()
  install(FILES "${CMAKE_SOURCE_DIR}/packaging/com.zelvra.noticias.desktop"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  foreach(pair "32x32.png;32x32" "128x128.png;128x128" "128x128@2x.png;256x256")
    list(GET pair 0 file)
    list(GET pair 1 size)
    install(FILES "${CMAKE_SOURCE_DIR}/icons/${file}"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps"
            RENAME com.zelvra.noticias.png)
  endforeach()
endfunction()

cmake_language(DEFER CALL zelvra_install_rules)

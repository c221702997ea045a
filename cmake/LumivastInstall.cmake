# The install step: the program with its shared libraries, settings file and app module in one
# folder (the layout the build uses under bin/), plus, on Linux, the desktop entry that makes
# "lumivast:" links (x-scheme-handler/lumivast) open the program. On Windows the program
# registers the scheme for its user itself at start.
include(GNUInstallDirs)

if(WIN32)
  set(lumivast_install_dir .)
else()
  set(lumivast_install_dir ${CMAKE_INSTALL_LIBDIR}/lumivast)
endif()

install(TARGETS lumivast channels
        RUNTIME DESTINATION ${lumivast_install_dir}
        LIBRARY DESTINATION ${lumivast_install_dir})
install(TARGETS app
        RUNTIME DESTINATION ${lumivast_install_dir}/data
        LIBRARY DESTINATION ${lumivast_install_dir}/data)
install(FILES ${LUMIVAST_BIN_DIR}/settings.json DESTINATION ${lumivast_install_dir})
set_target_properties(channels PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(app PROPERTIES INSTALL_RPATH "$ORIGIN/..")

if(UNIX AND NOT APPLE)
  # Written at install time, so Exec names the program under the prefix really installed to.
  install(CODE "
    set(LUMIVAST_INSTALLED_PROGRAM
        \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/lumivast/lumivast\")
    set(lumivast_entry
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/lumivast.desktop\")
    message(STATUS \"Installing: \${lumivast_entry}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/packaging/linux/lumivast.desktop.in\"
                   \"\${lumivast_entry}\" @ONLY)")
  install(FILES ${CMAKE_SOURCE_DIR}/app/resources/logo.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME lumivast.svg)
  # The handler cache is refreshed where the tool exists; packagers' triggers do it otherwise.
  install(CODE "
    find_program(lumivast_udd update-desktop-database)
    if(lumivast_udd AND NOT DEFINED ENV{DESTDIR})
      execute_process(COMMAND \${lumivast_udd} -q
                      \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
    endif()")
endif()

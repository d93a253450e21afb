# Installation and the Debian package.
#
#   cmake --install build [--prefix DIR]    executables, the installation folder (build/media) as
#                                           share/floeplay, man pages, the xscreensaver configuration, the desktop
#                                           entry for screensaver hosts and the README (with its figures)
#   cpack --config build/CPackConfig.cmake  floeplay_<version>_amd64.deb (run from build/)
#
# The program finds the installed folder itself (<prefix>/bin/../share/floeplay) when no folder is stored, and
# keeps options.dat in the user's config folder when that folder is not writable; the installation writes
# nothing into users' homes.

set(FLOEPLAY_PROGRAMS floeplay floeplay-tool floeplay-capture floeplay-xscreensaver)
foreach(program ${FLOEPLAY_PROGRAMS})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

if(FLOEPLAY_MEDIA)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/media/ DESTINATION ${CMAKE_INSTALL_DATADIR}/floeplay
          PATTERN ".stamp" EXCLUDE PATTERN "options.dat" EXCLUDE)
endif()

# Man pages, compressed as Debian keeps them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(_pages floeplay.6 floeplay-xscreensaver.6 floeplay-tool.1 floeplay-capture.1)
set(_compressed)
foreach(page ${_pages})
  set(_out ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/man/${page} > ${_out}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}
    VERBATIM)
  list(APPEND _compressed ${_out})
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" _section ${page})
  install(FILES ${_out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${_section})
endforeach()
add_custom_target(man ALL DEPENDS ${_compressed})

# xscreensaver's settings find a hack's panel by the program's name, so the panel is reachable under both names.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/data)
file(CREATE_LINK floeplay.xml ${PROJECT_BINARY_DIR}/data/floeplay-xscreensaver.xml SYMBOLIC)
install(FILES ${PROJECT_SOURCE_DIR}/data/floeplay.xml ${PROJECT_BINARY_DIR}/data/floeplay-xscreensaver.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES ${PROJECT_SOURCE_DIR}/data/floeplay.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME floeplay)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Floeplay maintainers <maintainers@floeplay.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D screensaver: a polar bear's winter festival on an ice floe")
set(CPACK_PACKAGE_DESCRIPTION "A full-screen, real-time 3D screensaver. A polar bear on an ice floe holds a
winter festival at sea, timed to a MIDI playlist. It runs as 'floeplay /s', inside xscreensaver and compatible
hosts through floeplay-xscreensaver, and from Wayland idle daemons.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # floeplay_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${FLOEPLAY_SITE_URL})
# The libraries come from the programs themselves; the soundfont is read at run time, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont | fluid-soundfont-gm | musescore-general-soundfont")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | xfce4-screensaver | mate-screensaver, swayidle | hypridle")
include(CPack)

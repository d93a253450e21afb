# Installation and the Debian package.
#
#   cmake --install build [--prefix DIR] [--strip]
#                                           the programs, their GTK module lib/floeplay/floeplay-gtk.so (loaded for
#                                           the settings dialog and message boxes), the hack
#                                           libexec/xscreensaver/floeplay, the installation
#                                           folder (build/media) as share/floeplay, man pages, the xscreensaver
#                                           panel, the desktop entry for screensaver hosts, the README with docs/,
#                                           the copyright file and the changelog
#   cpack --config build/CPackConfig.cmake  floeplay_<version>_amd64.deb (run from build/; needs the maintainer)
#
# The program finds the installed folder itself (<prefix>/bin/../share/floeplay) when no folder is stored, and
# keeps options.dat in the user's config folder when that folder is not writable; the installation writes
# nothing into users' homes.

# The package's maintainer, as Debian's own tools find one: $DEBFULLNAME and $DEBEMAIL (or $EMAIL). Without one the
# build goes on, but cpack refuses to make the package: no made-up address ever ships.
if(NOT DEFINED CACHE{FLOEPLAY_MAINTAINER})
  set(_mail "$ENV{DEBEMAIL}")
  if(NOT _mail)
    set(_mail "$ENV{EMAIL}")
  endif()
  set(_name "$ENV{DEBFULLNAME}")
  set(_maintainer "")
  if(_mail MATCHES "<")
    set(_maintainer "${_mail}")
  elseif(_mail AND _name)
    set(_maintainer "${_name} <${_mail}>")
  endif()
  set(FLOEPLAY_MAINTAINER "${_maintainer}" CACHE STRING "The Debian package's Maintainer, \"Name <address>\"")
endif()

# The user's programs; floeplay-capture is a developer's tool and goes beside them, out of the PATH.
foreach(program floeplay floeplay-tool floeplay-xscreensaver)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
if(TARGET floeplay-capture)
  install(TARGETS floeplay-capture RUNTIME DESTINATION ${FLOEPLAY_PRIVATE_DIR})
endif()
# The GTK parts, which the programs load from there on first use.
install(TARGETS floeplay_gtk LIBRARY DESTINATION ${FLOEPLAY_PRIVATE_DIR})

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

# The hack as the screensaver hosts look for it: libexec/xscreensaver/floeplay (xscreensaver puts that folder
# first on the PATH of its hacks; xfce4-screensaver and mate-screensaver run only what is in it), the launcher
# under the name its panel floeplay.xml carries. The desktop entry names it by its full path, made at install
# time so that it is right for whatever prefix the installation (or the package) uses.
set(FLOEPLAY_HACK_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
file(RELATIVE_PATH _hack_target /${FLOEPLAY_HACK_DIR} /${CMAKE_INSTALL_BINDIR}/floeplay-xscreensaver)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/data)
file(CREATE_LINK ${_hack_target} ${PROJECT_BINARY_DIR}/data/floeplay SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/data/floeplay DESTINATION ${FLOEPLAY_HACK_DIR})
# The same entry for the build's own prefix, which the tests validate.
set(FLOEPLAY_HACK ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xscreensaver/floeplay)
configure_file(${PROJECT_SOURCE_DIR}/data/floeplay.desktop.in ${PROJECT_BINARY_DIR}/data/floeplay.desktop @ONLY)
install(CODE "
  set(FLOEPLAY_HACK \"\${CMAKE_INSTALL_PREFIX}/${FLOEPLAY_HACK_DIR}/floeplay\")
  configure_file(\"${PROJECT_SOURCE_DIR}/data/floeplay.desktop.in\" \"${PROJECT_BINARY_DIR}/data/install/floeplay.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/screensavers\" TYPE FILE
       FILES \"${PROJECT_BINARY_DIR}/data/install/floeplay.desktop\")")
install(FILES ${PROJECT_SOURCE_DIR}/data/floeplay.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# The package's copyright file (the licence in Debian's form) and changelog, as Debian keeps them.
set(_changelog ${PROJECT_BINARY_DIR}/data/changelog.gz)
set(FLOEPLAY_CHANGELOG_SIGNER "${FLOEPLAY_MAINTAINER}")
if(NOT FLOEPLAY_CHANGELOG_SIGNER)
  set(FLOEPLAY_CHANGELOG_SIGNER "The Floeplay authors")
endif()
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.in ${PROJECT_BINARY_DIR}/data/changelog @ONLY)
add_custom_command(OUTPUT ${_changelog}
  COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_BINARY_DIR}/data/changelog > ${_changelog}
  DEPENDS ${PROJECT_BINARY_DIR}/data/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME floeplay)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${FLOEPLAY_MAINTAINER}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/FloeplayCPackChecks.cmake)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FLOEPLAY_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D screensaver: a polar bear's winter festival on an ice floe")
set(CPACK_PACKAGE_DESCRIPTION "A full-screen, real-time 3D screensaver. A polar bear on an ice floe holds
a winter festival at sea, timed to a MIDI playlist: he clears the snow off
his tree, plays the harp, dances with sparklers and ends with a rocket and a
sky full of fireworks, while gulls wheel, floes drift and the sea moves.
.
It runs as 'floeplay /s', inside xscreensaver, xfce4-screensaver and
mate-screensaver, and from Wayland idle daemons such as swayidle.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # floeplay_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(FLOEPLAY_SITE_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${FLOEPLAY_SITE_URL})
endif()
# The libraries come from the programs themselves; the soundfont is read at run time, so it is named here. Each
# alternative installs /usr/share/sounds/sf2/default-GM.sf2 or /usr/share/sounds/sf3/default-GM.sf3.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fluid-soundfont-gm | timgm6mb-soundfont | musescore-general-soundfont")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | xfce4-screensaver | mate-screensaver, swayidle | hypridle")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

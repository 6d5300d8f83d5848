# Installing and packaging, laid out as Debian lays out a game:
#   <prefix>/games/starhop, starhop-content      the game and its song-makers' tool
#   <prefix>/bin/starhop-server                  the score server
#   <prefix>/share/starhop/assets                the data both read (found from their own folder)
#   <prefix>/share/man/man6, man1                manual pages made from each program's --help
#   <prefix>/share/applications, icons, metainfo the desktop entry, its icon, AppStream metadata
#   <prefix>/share/doc/<package>                 copyright and changelog
# `cpack` builds three Debian packages from it: starhop (the game), starhop-data (its assets,
# for every architecture) and starhop-server.

# A build tree anywhere, even outside the checkout, finds its assets by walking up from the
# executable: the link puts them at the top of the build tree.
if(NOT EXISTS ${CMAKE_BINARY_DIR}/assets)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/assets SYMBOLIC)
endif()

include(GNUInstallDirs)
set(STARHOP_INSTALL_GAMESDIR games CACHE STRING "Folder under the prefix for the game's programs")

# The package's maintainer: Debian's own variables when the packager set them, else this.
set(STARHOP_MAINTAINER_DEFAULT "Starhop maintainers <maintainers@users.noreply.c-seed-5c9d774f.example>")
if(DEFINED ENV{DEBEMAIL} AND DEFINED ENV{DEBFULLNAME})
  set(STARHOP_MAINTAINER_DEFAULT "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
set(STARHOP_PACKAGE_MAINTAINER "${STARHOP_MAINTAINER_DEFAULT}" CACHE STRING
    "Maintainer of the Debian packages, \"Name <address>\"")
set(STARHOP_PACKAGE_DATE "Fri, 01 Jan 2027 12:00:00 +0000" CACHE STRING
    "Date of the changelog's entry for this version (RFC 5322)")

install(TARGETS starhop RUNTIME DESTINATION ${STARHOP_INSTALL_GAMESDIR} COMPONENT game)
if(TARGET starhop-content)
  install(TARGETS starhop-content RUNTIME DESTINATION ${STARHOP_INSTALL_GAMESDIR} COMPONENT game)
endif()
if(TARGET starhop-server)
  install(TARGETS starhop-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
endif()
# The songs' MIDI arrangements are what their audio was rendered from; the game reads the audio
# and the content files only. The notices are in the packages' copyright file.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/starhop/assets COMPONENT data
        PATTERN "*.mid" EXCLUDE PATTERN "THIRD_PARTY_NOTICES.md" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/starhop.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/starhop.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.starhop.starhop.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT game)

# Manual pages from each program's own --help, so they never drift from it.
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)
find_program(PYTHON3 python3)
set(STARHOP_MAN_PAGES "")
function(starhop_man_page target section style summary component)
  if(NOT TARGET ${target})
    return()
  endif()
  set(page ${CMAKE_BINARY_DIR}/man/${target}.${section}.gz)
  set(include ${PROJECT_SOURCE_DIR}/packaging/man/${target}.h2m)
  set(inputs ${PROJECT_SOURCE_DIR}/cmake/StarhopManPage.cmake ${PROJECT_SOURCE_DIR}/packaging/man/manual_to_roff.py)
  if(style STREQUAL "help2man")
    list(APPEND inputs ${include})
  endif()
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DGZIP=${GZIP} -DPYTHON=${PYTHON3}
            -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${target} -DSECTION=${section} -DSUMMARY=${summary}
            -DVERSION=${PROJECT_VERSION} -DSTYLE=${style} -DINCLUDE=${include} -DOUTPUT=${page}
            -P ${PROJECT_SOURCE_DIR}/cmake/StarhopManPage.cmake
    DEPENDS ${target} ${inputs}
    COMMENT "Manual page ${target}(${section})"
    VERBATIM)
  set(STARHOP_MAN_PAGES ${STARHOP_MAN_PAGES} ${page} PARENT_SCOPE)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
if(HELP2MAN AND PYTHON3)
  starhop_man_page(starhop 6 help2man "a rhythm runner: hop from beat to beat in time with the music" game)
  starhop_man_page(starhop-content 6 help2man "make, inspect and import Starhop songs" game)
  starhop_man_page(starhop-server 1 manual "" server)
  add_custom_target(starhop_man_pages ALL DEPENDS ${STARHOP_MAN_PAGES})
else()
  message(WARNING "help2man or python3 not found: no manual pages are built or installed")
endif()

# copyright and changelog for each package, as Debian keeps them.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND sh -c "${GZIP} -9nc \"$0\" > \"$1\"" ${CMAKE_BINARY_DIR}/packaging/changelog ${changelog_gz}
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(starhop_changelog ALL DEPENDS ${changelog_gz})
foreach(package_component IN ITEMS "starhop;game" "starhop-data;data" "starhop-server;server")
  list(GET package_component 0 package)
  list(GET package_component 1 component)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog_gz}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# The Debian packages.
set(CPACK_PACKAGE_NAME starhop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Starhop developers")
set(CPACK_PACKAGE_CONTACT "${STARHOP_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game data server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS OFF)
set(STARHOP_DEB_DATA_DEPENDS "starhop-data (= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME starhop)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# Not found from the shared libraries: the interface's font, read at run time, and the GL
# library libepoxy opens itself.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "${STARHOP_DEB_DATA_DEPENDS}, fonts-dejavu-core, libgl1")
# The fallback font draws names in scripts DejaVu Sans lacks; xdg-open opens the links.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "fonts-droid-fallback, xdg-utils")
set(CPACK_COMPONENT_GAME_DESCRIPTION "rhythm runner: hop from beat to beat in time with the music
A character runs along a road while a song plays and hops from beat point to
beat point in time with the music. Steer it sideways to meet the star at the
top of each hop for a Good or a Perfect, and keep clear of obstacles, flying
cameras and cars. One continue per run.
.
Eight songs come with the game; any Ogg Vorbis, MP3, FLAC or WAV file can be
imported and played, charted from its own beats. It plays with the mouse, a
touch screen, the keyboard or a game controller. The package also holds
starhop-content, the tool for the people who make songs: it encrypts, decrypts
and inspects the game's note-chart files and imports songs.")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME starhop-data)
set(CPACK_DEBIAN_DATA_PACKAGE_SECTION games)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_DATA_DESCRIPTION "rhythm runner: hop from beat to beat in time with the music (data)
A character runs along a road while a song plays and hops from beat point to
beat point in time with the music.
.
This package holds the songs, their charts, the sound effects, the screen
layouts and the tuning values that the game and its score server read.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME starhop-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "${STARHOP_DEB_DATA_DEPENDS}")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "score server for the Starhop rhythm runner
Keeps per-song leaderboards it can believe: it never trusts a claimed score,
but plays every submitted run again with the level code of its own build,
headless, from the run's seed and input, and ranks it only when it reaches the
result the game claimed.
.
Runs are kept in SQLite on one machine or in PostgreSQL shared by several
servers. Players are anonymous Ed25519 device keys that sign every run.")
include(CPack)

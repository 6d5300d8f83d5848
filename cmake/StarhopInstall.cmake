# Installing and packaging. `cmake --install` puts the programs in <prefix>/bin, the assets in
# <prefix>/share/starhop/assets (the programs look there from their own folder), and a desktop
# entry with its icon where desktops look for them; `cpack -G DEB` builds a Debian package.

# A build tree anywhere, even outside the checkout, finds its assets by walking up from the
# executable: the link puts them at the top of the build tree.
if(NOT EXISTS ${CMAKE_BINARY_DIR}/assets)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/assets SYMBOLIC)
endif()

include(GNUInstallDirs)
install(TARGETS starhop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET starhop-content)
  install(TARGETS starhop-content RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/starhop/assets)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/starhop.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/starhop.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_PACKAGE_NAME starhop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rhythm runner: hop from beat to beat in time with the music")
set(CPACK_PACKAGE_CONTACT "Starhop developers <starhop@localhost>")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared libraries the programs link decide the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY starhop)
include(CPack)

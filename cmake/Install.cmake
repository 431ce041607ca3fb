# Installs like a desktop game: the binary, its assets, a menu entry, an icon and a manual page in the
# standard places under the prefix. `cpack` makes a Debian package of the same tree, depending on the
# Debian packages of the libraries the binary links.
include(GNUInstallDirs)

install(TARGETS gecko-getaway RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/gecko-getaway/assets)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/gecko-getaway.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/assets/Atlas/UI/gecko_mascot.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME gecko-getaway.png)
install(FILES ${CMAKE_SOURCE_DIR}/tools/art/svg/UI/gecko_mascot.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME gecko-getaway.svg)

# Manual pages are installed compressed, as Debian keeps them.
set(GECKO_MAN_PAGE ${CMAKE_BINARY_DIR}/packaging/gecko-getaway.6.gz)
add_custom_command(OUTPUT ${GECKO_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/gecko-getaway.6 > ${GECKO_MAN_PAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/gecko-getaway.6
  COMMENT "Compressing the manual page")
add_custom_target(gecko_man_page ALL DEPENDS ${GECKO_MAN_PAGE})
install(FILES ${GECKO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gecko-getaway)
set(CPACK_PACKAGE_VENDOR "Gecko Getaway team")
set(CPACK_PACKAGE_CONTACT "Gecko Getaway team <team@gecko-getaway.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Puzzle game of geckos that crawl off a grid")
set(CPACK_PACKAGE_DESCRIPTION "Tap a gecko and it crawls forward: it escapes when its way is free and bumps \
the gecko in its way when it is not. Endless main levels, a daily challenge, fifteen languages.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time for analytics delivery, so the library scan does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4")
include(CPack)

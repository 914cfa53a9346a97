# Debian packages (`make package`): `wordlace` (the game) and `wordlace-server`
# (the online service with its systemd unit), one per install component.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wordlace)
set(CPACK_PACKAGE_VENDOR "The Wordlace developers")
set(CPACK_PACKAGE_CONTACT "The Wordlace developers <maintainers@wordlace.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME wordlace)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The fonts are found through fontconfig at run time, so shlibdeps cannot see them.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-noto-cjk, fonts-noto-core")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "xdg-utils, dbus-user-session")
set(CPACK_COMPONENT_GAME_DESCRIPTION "Daily crossword game\n Five crosswords a play-day, 5x5 to 11x11, a season of 250 stages per size,\n hints, undo, timed missions, coins and ten languages.")

if(TARGET wordlace-server)
  list(APPEND CPACK_COMPONENTS_ALL server)
  set(CPACK_DEBIAN_SERVER_PACKAGE_NAME wordlace-server)
  set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "systemd")
  set(CPACK_COMPONENT_SERVER_DESCRIPTION "Wordlace online service\n Progress backup (a JSON tree), anonymous sign-in, inbox messages, push\n and remote configuration for the Wordlace game, with wordlace-admin.")
  set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/packaging/server/conffiles)
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/server/conffiles "/etc/default/wordlace-server\n")

  install(FILES ${WORDLACE_PACKAGING}/wordlace-server.service
    DESTINATION lib/systemd/system COMPONENT server)
  # The unit reads /etc/default/wordlace-server wherever the programs are; only
  # the package (which asks for the component by name) puts it there.
  install(FILES ${WORDLACE_PACKAGING}/wordlace-server.default
    DESTINATION /etc/default RENAME wordlace-server PERMISSIONS OWNER_READ OWNER_WRITE
    COMPONENT server EXCLUDE_FROM_ALL)
  wordlace_man_page(wordlace-server 8 "the Wordlace online service" server)
  wordlace_man_page(wordlace-admin 8 "operator commands for the Wordlace online service" server)
endif()

include(CPack)

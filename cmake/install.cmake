# Installing the game: bin/wordlace, its data in share/wordlace (found from the
# executable at run time), the desktop entry, icons, AppStream metainfo and
# man pages. The server's programs install from server/CMakeLists.txt.
include(GNUInstallDirs)

set(WORDLACE_APP_ID org.wordlace.Wordlace)
set(WORDLACE_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS wordlace RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
# The pictures' SVG sources are for the texture tool, not the game.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/wordlace COMPONENT game
  PATTERN "texture/src" EXCLUDE)

install(FILES ${WORDLACE_PACKAGING}/${WORDLACE_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
configure_file(${WORDLACE_PACKAGING}/${WORDLACE_APP_ID}.metainfo.xml
  ${CMAKE_BINARY_DIR}/packaging/${WORDLACE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${WORDLACE_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)

# Icons: the app icon's SVG as the scalable one, PNGs rendered from it.
set(WORDLACE_ICON_SVG ${CMAKE_SOURCE_DIR}/assets/texture/src/app_icon_share.svg)
install(FILES ${WORDLACE_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${WORDLACE_APP_ID}.svg COMPONENT game)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_outputs)
foreach(size 16 32 48 64 128 256 512)
  set(png ${CMAKE_BINARY_DIR}/packaging/icons/${size}/${WORDLACE_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --format png --output ${png} ${WORDLACE_ICON_SVG}
    DEPENDS ${WORDLACE_ICON_SVG} VERBATIM)
  list(APPEND icon_outputs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()
add_custom_target(wordlace_icons ALL DEPENDS ${icon_outputs})

# Man pages from each program's --help and --version, made at build time.
find_program(HELP2MAN help2man REQUIRED)
function(wordlace_man_page target section description component)
  set(page ${CMAKE_BINARY_DIR}/packaging/man/${target}.${section})
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/man
    COMMAND ${HELP2MAN} --no-info --section=${section} --name=${description} --output=${page} $<TARGET_FILE:${target}>
    DEPENDS ${target} VERBATIM)
  add_custom_target(${target}_man ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
wordlace_man_page(wordlace 6 "a crossword game" game)

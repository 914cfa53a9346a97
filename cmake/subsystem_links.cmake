# Which game subsystem links which (see wordlace_link in the top CMakeLists).
wordlace_link(data app)
wordlace_link(app data)
wordlace_link(puzzle app)
wordlace_link(puzzle data)
wordlace_link(metagame puzzle)
wordlace_link(metagame data)
# The application starts every screen; the in-game screen opens popups.
wordlace_link(app puzzle)
wordlace_link(app metagame)
wordlace_link(puzzle metagame)
# The title starts plays and adverts and uploads the profile through the app.
wordlace_link(metagame app)
# The app's version text (AppCommon::Version) comes from the project version.
target_compile_definitions(wordlace_app PRIVATE WORDLACE_VERSION="${PROJECT_VERSION}")
# The subsystems form link cycles; repeating the group on the link line lets
# every static library see the ones it calls.
foreach(sub ${WORDLACE_SUBSYSTEMS})
  set_property(TARGET wordlace_${sub} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
endforeach()

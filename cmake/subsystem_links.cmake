# Which game subsystem links which (see wordlace_link in the top CMakeLists).
wordlace_link(data app)
wordlace_link(app data)
wordlace_link(puzzle app)
wordlace_link(puzzle data)
wordlace_link(metagame puzzle)
wordlace_link(metagame data)
# The app's version text (AppCommon::Version) comes from the project version.
target_compile_definitions(wordlace_app PRIVATE WORDLACE_VERSION="${PROJECT_VERSION}")

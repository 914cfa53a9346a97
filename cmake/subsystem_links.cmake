# Which game subsystem links which (see wordlace_link in the top CMakeLists).
# Links point down the layers only: platform < ui < data < app < puzzle <
# messages < metagame < game (tests/check_layers.sh checks the includes).
wordlace_link(app data)
wordlace_link(app ui)
wordlace_link(puzzle app)
wordlace_link(puzzle data)
wordlace_link(puzzle ui)
wordlace_link(metagame puzzle)
wordlace_link(metagame app)
wordlace_link(metagame data)
wordlace_link(metagame ui)
wordlace_link(messages app)
wordlace_link(messages data)
wordlace_link(metagame messages)

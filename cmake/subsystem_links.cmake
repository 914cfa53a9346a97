# Which game subsystem links which (see wordlace_link in the top CMakeLists).

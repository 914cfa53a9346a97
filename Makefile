# Front door. `make play` and `make test` each install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
# Warnings are errors only where we choose the compiler (CI: WORDLACE_WERROR=ON);
# a player's newer compiler must still build the game.
WORDLACE_WERROR ?= OFF
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWORDLACE_WERROR=$(WORDLACE_WERROR)

.PHONY: all deps configure build play test test-asan tidy package bench levels fuzz clean

all: build

deps:
	@tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > $(BUILD).configure.log 2>&1 || (cat $(BUILD).configure.log; exit 1)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	@./$(BUILD)/wordlace

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UBSan (CMakePresets.json: asan).
test-asan: deps
	@cmake --preset asan > build-asan.configure.log 2>&1 || (cat build-asan.configure.log; exit 1)
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

# clang-tidy (.clang-tidy) over everything but the tests, from the build's
# compile_commands.json; a few minutes on all cores, so not part of `make test`.
tidy: build
	@tools/run-tidy $(BUILD) $(JOBS)

# Debian packages wordlace_<version>_amd64.deb and wordlace-server_<version>_amd64.deb.
package: deps
	@cmake --preset package > build-package.configure.log 2>&1 || (cat build-package.configure.log; exit 1)
	@cmake --build --preset package -j $(JOBS)
	@cd build-package && cpack
	@ls build-package/*.deb

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

levels:
	@tools/install-deps --content
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target levelgen levelcheck
	@tools/make-levels $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD).configure.log build-asan build-asan.configure.log build-package build-package.configure.log

fuzz:
	@tools/install-deps --content
	@tools/run-fuzz

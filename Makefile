# The two commands of the README are `make run` and `make test`; both set up what they need.
BUILD ?= build
# The Windows build: cross-built with mingw-w64, its tests run under Wine.
WINDOWS_BUILD ?= build-windows
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all run test build configure deps deps-test clean bench fuzz stress package windows \
	deps-windows configure-windows test-windows package-windows

all: build

deps:
	@bash scripts/ensure-deps.sh build

deps-test:
	@bash scripts/ensure-deps.sh test

deps-windows:
	@bash scripts/ensure-deps.sh windows

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

configure-windows: deps-windows
	@cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		$(CMAKE_ARGS) >/dev/null

# harkenwire.exe, with the libraries and the tests.
windows: configure-windows
	@cmake --build $(WINDOWS_BUILD) -j$(JOBS)

# The Windows suite under Wine; the first run makes Wine's prefix inside the build folder.
test-windows: windows
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j$(JOBS)

# The Windows installer and portable zip, from the Windows build; prints their paths.
package-windows: windows
	@bash packaging/windows/package.sh $(WINDOWS_BUILD)

# Only the program: the tests, benchmarks and stress drivers wait for `make test` and the others.
run: configure
	@cmake --build $(BUILD) -j$(JOBS) --target harkenwire
	./$(BUILD)/app/harkenwire

test: deps-test configure
	@cmake --build $(BUILD) -j$(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	@$(MAKE) --no-print-directory test-windows CMAKE_ARGS=

bench: deps
	@bash bench/run.sh

fuzz:
	@bash fuzz/run.sh

stress: deps-test
	@bash stress/run.sh

package: deps-test
	@bash packaging/package.sh

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD)

# The two commands a new user needs: `make example` and `make test`.
# Everything is built out of the source tree, in $(BUILD).

BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build example test bench chart web npm python install package clean

BENCH_SIZE ?= 20
BENCH_WHERE ?= build
BENCH_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
WINDOWS_BUILD ?= build-win64
WEB_BUILD ?= $(BUILD)/web

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

example: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target polytag
	$(BUILD)/polytag examples/iliad-opening.txt </dev/null
	@echo
	@echo "Converted examples/iliad-opening.txt; open examples/iliad-opening.html in a browser."

# After the tests, what was skipped for want of a package, and what to install.
test: build
	@status=0; ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) || status=$$?; \
	  python3 tests/skipped.py $(BUILD); exit $$status

# Prints a table of speeds and memory against baselines timed in the same
# rounds, in the build tree's file system (BENCH_WHERE=shm: in /dev/shm;
# BENCH_WHERE=both: a table for each); then polytag-lsp's start-up and the
# time from a change to its diagnostics on 1 MB documents.
bench: build
	python3 bench/run_bench.py $(BUILD) --size $(BENCH_SIZE) --where $(BENCH_WHERE) $(BENCH_FLAGS)
	python3 bench/lsp_bench.py $(BUILD)

# Writes docs/notation.html from the converter's own tables.
chart: build
	cmake --build $(BUILD) --target chart

# The page that runs the converter in a browser: $(WEB_BUILD)/polytag.html,
# with Debian's emscripten (its optimiser finds acorn in /usr/share/nodejs).
web:
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DPOLYTAG_TESTS=OFF -DPOLYTAG_BENCH=OFF -DPOLYTAG_STATIC=OFF
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS) --target polytag_web
	@echo "Wrote $(WEB_BUILD)/polytag.html: open it in a browser."

# The npm package, $(WEB_BUILD)/npm/polytag-VERSION.tgz: one ES module with the
# converter compiled to WebAssembly inside it (emscripten, and npm to pack it).
npm:
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DPOLYTAG_TESTS=OFF -DPOLYTAG_BENCH=OFF -DPOLYTAG_STATIC=OFF
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS) --target polytag_npm
	@echo "Wrote $$(ls $(WEB_BUILD)/npm/polytag-*.tgz): npm install it."

# The Python package's sdist and wheel in $(BUILD)/python (Debian's python3-build),
# run from python/, where no build tree named build/ stands in for the module.
python:
	cd python && python3 -m build --no-isolation --outdir $(abspath $(BUILD))/python .

# Installs the program and its manual page under $(PREFIX), within $(DESTDIR).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package in $(BUILD), and a zip of the Windows build when MinGW-w64 is there.
package: build
	cd $(BUILD) && cpack -G DEB
	@if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then \
	  cmake -S . -B $(WINDOWS_BUILD) --toolchain cmake/mingw-x86_64.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DPOLYTAG_TESTS=OFF -DPOLYTAG_BENCH=OFF \
	    -DPOLYTAG_WEB_PAGE=$(CURDIR)/$(WEB_BUILD)/polytag.html && \
	  cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target polytag polytag-filter && \
	  (cd $(WINDOWS_BUILD) && cpack -G ZIP); \
	else echo "No MinGW-w64 here: no Windows zip."; fi

clean:
	rm -rf $(BUILD)

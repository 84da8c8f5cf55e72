# The two commands a new user needs: `make example` and `make test`.
# Everything is built out of the source tree, in $(BUILD).

BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build example test bench clean

BENCH_SIZE ?= 100

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

example: build
	$(BUILD)/polytag examples/iliad-opening.txt </dev/null
	@echo
	@echo "Converted examples/iliad-opening.txt; open examples/iliad-opening.html in a browser."

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Prints a table of speeds and memory against baselines timed in the same run.
bench: build
	python3 bench/run_bench.py $(BUILD) --size $(BENCH_SIZE)

clean:
	rm -rf $(BUILD)

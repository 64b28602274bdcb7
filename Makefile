# The two set-up commands of the README: `make run` and `make test`.
BUILD   ?= build
JOBS    ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
FUZZ_SECONDS ?= 300

.PHONY: deps configure build run test bench fuzz clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/zt3-editor

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@# Every benchmark gets a JACK server of its own (128-frame period) for the device transfers,
	@# and an X server for those that open the main window.
	@for b in $(BUILD)/bench-*; do echo "== $$b"; JACK_PERIOD=128 scripts/with-xvfb.sh scripts/with-jack.sh $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; done

# Long libFuzzer runs of every reader of outside input (clang).
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DZT3_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS)
	@for f in $(BUILD)-fuzz/*-libfuzzer; do \
	  name=$$(basename $$f -libfuzzer); corpus=$(BUILD)-fuzz/corpus/$$name; mkdir -p $$corpus; \
	  $(BUILD)-fuzz/$$name-mutate --write-seeds $$corpus && \
	  $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$corpus || exit 1; done

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz

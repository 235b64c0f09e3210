# Entry points for people and CI; the real build is CMake + Ninja in build/.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build demo test bench fuzz fuzz-query clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja > $(BUILD).configure.log 2>&1 || (cat $(BUILD).configure.log; exit 1)

build: configure
	@ninja -C $(BUILD) -j $(JOBS)

demo: build
	-$(BUILD)/tarvex $(BUILD)/host.lnt samples/demo.c

# Every test, then the query-language fuzzer briefly where clang's fuzzing runtime is installed.
test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@if echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' \
	    | clang++-19 -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then \
	  $(MAKE) --no-print-directory fuzz-query; \
	else \
	  echo "clang-19 without the fuzzing runtime (libclang-rt-19-dev): query fuzzer not run"; \
	fi

bench: deps
	@cmake -S . -B $(BUILD)-bench -G Ninja -DTARVEX_BENCHMARKS=ON > /dev/null
	@ninja -C $(BUILD)-bench -j $(JOBS)

# The libFuzzer programs of the option-argument parsers, built by clang (needs clang's
# runtime libraries, Debian package libclang-rt-19-dev).
fuzz: deps
	@CC=clang-19 CXX=clang++-19 cmake -S . -B $(BUILD)-fuzz -G Ninja -DTARVEX_FUZZERS=ON > /dev/null
	@ninja -C $(BUILD)-fuzz -j $(JOBS) fuzz_sem_expression fuzz_cond_expression fuzz_query_language fuzz_hook_request

# A short run of the query-language fuzzer over its seeds and the seed of every builtin
# function (it links the plain build's library rather than building the system again);
# new inputs go to a scratch folder, the seeds are only read.
fuzz-query: build
	@CC=clang-19 CXX=clang++-19 cmake -S . -B $(BUILD)-fuzz -G Ninja -DTARVEX_FUZZERS=ON \
	  -DTARVEX_FUZZ_CORE_BUILD=$(abspath $(BUILD)) > /dev/null
	@ninja -C $(BUILD)-fuzz -j $(JOBS) fuzz_query_language
	@rm -rf $(BUILD)-fuzz/query-found && mkdir -p $(BUILD)-fuzz/query-found
	@$(BUILD)-fuzz/tests/fuzz/fuzz_query_language -max_total_time=60 -max_len=4096 \
	  $(BUILD)-fuzz/query-found tests/fuzz/corpus/query $(BUILD)/tests/fuzz/corpus/query-builtins

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-fuzz

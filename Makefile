# The two commands of the README: `make run` plays the game, `make test` runs every test.
# Both install what is missing first (Debian packages), then build.
BUILD ?= build
TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-rates bench sanitize fuzz-build fuzz-smoke fuzz soak clean install models

all: build

deps:
	@./scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_ARGS) > $(BUILD).configure.log 2>&1 || (cat $(BUILD).configure.log; exit 1)

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@./scripts/run.sh $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) -LE 'rate60|sizes'

# Every level solution at 50 Hz and at 60 Hz (--dt 0.02 and 0.0166667), and the touch
# solutions on a wide phone's and a 4:3 tablet's screen too.
test-rates: build
	@ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) -L solutions

bench: build
	@./scripts/bench.sh $(BUILD)

# The unit tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-asan TYPE=Debug CMAKE_ARGS=-DCY_SANITIZE=ON

# The libFuzzer targets (clang), a few seconds each; `make fuzz FUZZ_SECONDS=300` for a real run.
# Light optimisation and line tables only: quick to build on CI, asserts on, stacks still named.
FUZZ_SECONDS ?= 300
fuzz-build: deps
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" -DCMAKE_CXX_COMPILER=clang++ -DCY_FUZZ=ON -DCY_TESTS=OFF -DCY_BENCH=OFF > build-fuzz.configure.log 2>&1 || (cat build-fuzz.configure.log; exit 1)
	@cmake --build build-fuzz -j$(JOBS) --target fuzz_scene fuzz_settings fuzz_script fuzz_events fuzz_store

fuzz-smoke: fuzz-build
	@./scripts/fuzz.sh build-fuzz 5

fuzz: fuzz-build
	@./scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

# The monkey in every scene the game ships for an hour of game time each, under the sanitizers.
SOAK_SECONDS ?= 3600
soak: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCY_SANITIZE=ON > build-asan.configure.log 2>&1 || (cat build-asan.configure.log; exit 1)
	@cmake --build build-asan -j$(JOBS) --target craneyard
	@./scripts/soak.sh build-asan $(SOAK_SECONDS)

# Every model from its Blender script (installs Blender only for this).
models:
	@./scripts/models.sh

install: build
	@cmake --install $(BUILD)

clean:
	@rm -rf $(BUILD) $(BUILD).configure.log

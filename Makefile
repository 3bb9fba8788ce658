# The two commands of the README: `make run` plays the game, `make test` runs every test.
# Both install what is missing first (Debian packages), then build.
BUILD ?= build
TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench sanitize clean install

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
	@ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

bench: build
	@./scripts/bench.sh $(BUILD)

# The unit tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-asan TYPE=Debug CMAKE_ARGS=-DCY_SANITIZE=ON

install: build
	@cmake --install $(BUILD)

clean:
	@rm -rf $(BUILD) $(BUILD).configure.log

# Set-up commands: `make demo` plays the bundled demo game, `make test` passes every test.
# Both install the Debian packages they need first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
DEMO_OUT ?= $(BUILD)/demo

.PHONY: all deps build test demo sanitize test-sanitize fuzz fuzz-run bench clean

all: build

deps:
	bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: deps
	$(MAKE) build
	cd $(BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

demo: deps
	$(MAKE) build
	bash scripts/play-demo.sh $(BUILD) $(DEMO_OUT)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DBKRUN_SANITIZE=ON -DBKRUN_BENCH=OFF"

fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DBKRUN_FUZZ=ON -DBKRUN_TESTS=OFF -DBKRUN_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)
	bash scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

bench: build
	bash scripts/run-benchmarks.sh $(BUILD)

clean:
	rm -rf build build-asan build-fuzz

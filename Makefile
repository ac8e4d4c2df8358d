# make          release build in build/
# make test     installs what is missing, builds with the sanitizers in
#               build-asan/ and runs every test
# make fuzz     libFuzzer programs of the input readers in build-fuzz/bin
#               (clang; see tests/fuzz/CMakeLists.txt)
JOBS ?= $(shell nproc)
GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all deps build test test-build bench clean fuzz

all: build

deps:
	@bash tools/install-deps.sh

build: deps
	@cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF >/dev/null
	@cmake --build build -j $(JOBS)

test-build: deps
	@cmake -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)

test: test-build
	@bash tools/run-tests.sh build-asan

fuzz: deps
	@cmake -S . -B build-fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DQV_SANITIZE=ON -DQV_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz

clean:
	rm -rf build build-asan

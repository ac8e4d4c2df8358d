# make          release build in build/
# make test     installs what is missing, builds with the sanitizers in
#               build-asan/ and runs every test
JOBS ?= $(shell nproc)
GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all deps build test test-build bench clean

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

clean:
	rm -rf build build-asan

# make          release build in build-rel/
# make demo     builds a patch of the sample project in build-rel/demo/
# make test     installs what is missing, builds with the sanitizers in
#               build-asan/ (line tables only: -g1 is all a sanitizer's
#               report needs) and runs every test, then builds the Release
#               configuration with the tests and warnings as errors in
#               build-release/ and runs every test there too
# make tsan     the libraries up to the builder, test_diff and test_builder
#               with ThreadSanitizer in build-tsan/, then those two
#               programs' tests; any race report (build-tsan/tsan/) fails it
# make fuzz     libFuzzer programs of the input readers in build-fuzz/bin
#               (clang; see tests/fuzz/CMakeLists.txt)
JOBS ?= $(shell nproc)
GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# ccache keys on paths below the checkout relative to it, so another clone
# of the same sources finds the cached objects.
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: all deps build demo test test-build test-release-build bench clean fuzz

all: build

deps:
	@bash tools/install-deps.sh

build: deps
	@cmake -S . -B build-rel $(GEN) -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF >/dev/null
	@cmake --build build-rel -j $(JOBS)

demo: build
	@bash tools/demo.sh build-rel

test-build: deps
	@echo "== $$(date -u +%H:%M:%S) build-asan: build"
	@cmake -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON \
		-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
	@cmake --build build-asan -j $(JOBS)

test-release-build: deps
	@echo "== $$(date -u +%H:%M:%S) build-release: build"
	@cmake -S . -B build-release $(GEN) -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=ON -DQV_WERROR=ON >/dev/null
	@cmake --build build-release -j $(JOBS)

# One tree after the other: on a small machine two builds at once only
# fight over the cores.
test: test-build
	@bash tools/run-tests.sh build-asan
	@$(MAKE) --no-print-directory test-release-build
	@bash tools/run-tests.sh build-release

# The reports go to files: a share's rerun of a failed test must not hide
# a race that showed once.
.PHONY: tsan
tsan: deps
	@cmake -S . -B build-tsan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DQV_TSAN=ON \
		-DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target test_diff test_builder
	@rm -rf build-tsan/tsan && mkdir -p build-tsan/tsan
	@cd build-tsan && TSAN_OPTIONS="log_path=$(CURDIR)/build-tsan/tsan/report second_deadlock_stack=1" \
		ctest -R '^test_(diff|builder):' -j $(JOBS) --output-on-failure; rc=$$?; \
		if ls tsan/report* >/dev/null 2>&1; then cat tsan/report*; \
			echo "ThreadSanitizer reports in build-tsan/tsan/"; exit 1; fi; exit $$rc

fuzz:
	@bash tools/install-deps.sh --fuzz
	@cmake -S . -B build-fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DQV_SANITIZE=ON -DQV_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz

clean:
	rm -rf build-rel build-asan build-release build-fuzz

# The two commands of the README, and the development builds.
#   make run      installs the dependencies, configures, builds the fax client, the other programs
#                 and the demo fax server (build/tests/support/tovifax_demo_server), checks that
#                 every build/ path the README and docs/ name exists, and starts the client
#   make test     installs the dependencies, configures, builds and runs every test
#   make asan     the same under AddressSanitizer and UndefinedBehaviorSanitizer
#   make tsan     the same under ThreadSanitizer
#   make bench    builds the benchmarks into build-bench/bench/ and runs each program once, stopping
#                 at the first that ends non-zero (one of its own checks failed)
#   make fuzz     builds the libFuzzer targets with clang (run them from build-fuzz/fuzz/)
JOBS ?= $(shell nproc)
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
# Every program the README names: the client, the ones it starts, the publisher's signing tool,
# the virtual printer's and the demo fax server.
RUN_TARGETS := ToviFaxC ToviImage Freshen Updater Storemend UpdateSign Presetter Spoolsetup tovifax tovifax_demo_server

.PHONY: deps run test asan tsan bench fuzz clean

deps:
	scripts/install-deps.sh

run: deps
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS) --target $(RUN_TARGETS)
	scripts/check-readme-paths.sh README.md docs/*.md build
	build/client/shell/app/ToviFaxC

test: deps
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)
	ctest --test-dir build --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTOVIFAX_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

tsan: deps
	cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTOVIFAX_TSAN=ON
	cmake --build build-tsan -j $(JOBS)
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTOVIFAX_BENCH=ON -DTOVIFAX_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	bench/run-benchmarks.sh build-bench/bench

fuzz: deps
	cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVIFAX_FUZZ=ON -DTOVIFAX_TESTS=OFF \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz

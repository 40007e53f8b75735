#!/usr/bin/env bash
# Builds everything and runs every test, then builds the library tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them. On a fresh Debian 12 machine it first installs what is missing
# (as root), or names the missing packages and stops (otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."

# R and its plotting packages run the generated R scripts in the tests.
# Qt 5 and Qwt build the application; the DejaVu fonts draw its text on the offscreen platform.
packages=(cmake g++ make libgtest-dev libbenchmark-dev pkg-config
    r-base-core r-cran-ggplot2 r-cran-data.table r-cran-gridextra
    qtbase5-dev libqwt-qt5-dev fonts-dejavu-core)

source scripts/packages.sh
ensure_packages "${packages[@]}"

jobs="$(nproc)"

# The tests and benchmarks switched on again: the run command builds the application alone in the same folder.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DOV_WERROR=ON -DOV_TESTS=ON -DOV_APP=ON -DOV_BENCH=ON
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs" --no-tests=error

# Light optimisation and line tables only: the sanitizers see the same code, and the Qt-heavy sources build
# much faster than with full debug information.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_WERROR=ON -DOV_SANITIZE=ON -DOV_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
cmake --build build-asan --parallel "$jobs" --target ovinta_tests ovqt_tests
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}" \
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --label-regex 'ovinta|ovqt' --no-tests=error

# The tests of the socket and worker threads under ThreadSanitizer (the ctest label "tsan"). Qt is not
# instrumented: the tool checks only our accesses, and scripts/tsan.supp names places inside Qt alone.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_WERROR=ON -DOV_TSAN=ON -DOV_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
cmake --build build-tsan --parallel "$jobs" --target ovqt_thread_tests
TSAN_OPTIONS="${TSAN_OPTIONS:-ignore_noninstrumented_modules=1 halt_on_error=1 suppressions=$PWD/scripts/tsan.supp}" \
    ctest --test-dir build-tsan --output-on-failure --label-regex tsan --no-tests=error
# And the library's: threads evaluating engines of their own side by side, threads sharing one reader.
cmake --build build-tsan --parallel "$jobs" --target ovinta_core_tests
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}" build-tsan/tests/ovinta_core_tests --gtest_filter='Concurrency.*'

# The readers and parsers under libFuzzer, each for a bounded time (FUZZ_SECONDS, 30 by default).
bash scripts/fuzz.sh

#!/usr/bin/env bash
# Builds and runs every test twice: a normal build, and one with the address
# and undefined-behaviour sanitizers. Then runs each fuzz target for 30
# seconds on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages
bash scripts/cups.sh

# Every tree is configured with its tests on, whatever its cache says, and a
# CTest run that finds no test fails.
build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_BUILD_TESTS=ON
(cd build && ctest --no-tests=error --output-on-failure -j "$(nproc)")

build_tree build-asan -DCMAKE_BUILD_TYPE=Debug -DSV_SANITIZE=ON -DSV_BUILD_TESTS=ON -DSV_BUILD_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --no-tests=error --output-on-failure -j "$(nproc)")

# Fuzzing: clang with libFuzzer, the core only. A crash, a leak, a hang (10 s
# on one input) or memory past 2 GB fails the run; what failed is kept in
# build-fuzz/ as crash-*, leak-*, timeout-* or oom-*. New inputs go to a
# scratch folder, never into the committed corpus.
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_FUZZ=ON \
  -DSV_BUILD_TESTS=OFF -DSV_BUILD_BENCH=OFF
cmake --build build-fuzz --target fuzz_table fuzz_index fuzz_expr -j "$(nproc)"
for target in table index expr; do
  rm -rf "build-fuzz/work/$target"
  mkdir -p "build-fuzz/work/$target"
  ASAN_OPTIONS=detect_leaks=1 "build-fuzz/fuzz/fuzz_$target" -max_total_time=30 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix=build-fuzz/ -print_final_stats=1 \
    "build-fuzz/work/$target" "fuzz/corpus/$target"
done

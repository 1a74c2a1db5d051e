#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in an optimised build,
# once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# The code follows .clang-format; a file that drifts fails the run before anything builds.
./scripts/check-format.sh
jobs=$(nproc)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSALON_WERROR=ON
cmake --build build/release -j"$jobs"
ctest --test-dir build/release -j"$jobs" --output-on-failure

# The sanitizer pass builds only the tests.
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DSALON_SANITIZE=ON \
  -DSALON_WITH_APP=OFF -DSALON_WITH_BENCH=OFF
# A sanitized test binary takes about 2 GB to link: on a machine with many cores and little
# memory, as many links at once as cores ran out of memory. One job per 2.5 GB, at most one a core.
mem_kb=$(awk '/MemTotal/ {print $2}' /proc/meminfo)
san_jobs=$((mem_kb * 10 / 25 / 1048576))
if ((san_jobs < 1)); then san_jobs=1; fi
if ((san_jobs > jobs)); then san_jobs=$jobs; fi
cmake --build build/sanitize -j"$san_jobs"
# Leaks fail the run; the suppressions cover the graphics driver's own allocations only.
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-gl-driver.supp" \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize -j"$jobs" --output-on-failure

# The web build, played in headless Chromium as a phone. A fresh machine builds the web
# libraries first (about 8 minutes on 4 cores), into a cache that later runs reuse.
./web/test/run.sh

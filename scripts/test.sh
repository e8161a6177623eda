#!/usr/bin/env bash
# Installs, builds and runs every test, in a normal and an ASan+UBSan configuration, then
# the fuzz targets for a bounded number of inputs (about a minute).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
(cd build && ctest --output-on-failure -j 2 --timeout 300)
scripts/build.sh build-asan -DRIVEV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j 2 --timeout 600)
scripts/fuzz.sh

#!/usr/bin/env bash
# Builds one configuration: scripts/build.sh [DIR] [--target NAME]... [extra cmake options...]
# Without --target everything is built (the program, the tools, the tests and benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
targets=()
cmake_args=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--target" ] && [ $# -ge 2 ]; then
    targets+=(--target "$2")
    shift 2
  else
    cmake_args+=("$1")
    shift
  fi
done
launcher=()
if command -v ccache >/dev/null; then
  # Paths relative to the checkout, so that several checkouts share one cache.
  export CCACHE_BASEDIR="$PWD"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${cmake_args[@]}"
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"

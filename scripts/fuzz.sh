#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) into build-fuzz/ and runs
# each for a bounded number of inputs, starting from the seed corpus in fuzz/corpus/
# (which holds the inputs that reproduce faults found so far). New inputs go to a
# scratch folder, not into the repository.
#   scripts/fuzz.sh [SCALE]    SCALE multiplies the number of inputs (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
scale=${1:-1}
out=build-fuzz
mkdir -p "$out"
cxx=${FUZZ_CXX:-clang++}
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. -Wall -Wextra
       -Werror)

# Builds $out/NAME from the sources unless it is newer than all of them and their headers.
build() {
  local name=$1
  shift
  local newest
  newest=$(ls -t "$@" fuzz/*.h link/*.h runtime/*.h resources/*.h | head -1)
  if [ ! -x "$out/$name" ] || [ "$newest" -nt "$out/$name" ]; then
    echo "building $out/$name"
    "$cxx" "${flags[@]}" "$@" -o "$out/$name"
  fi
}
build frame_parser_fuzz link/frame.cpp fuzz/frame_parser_fuzz.cpp
build exchange_fuzz link/frame.cpp link/serial_com.cpp resources/panel_handles.cpp fuzz/scripted_runtime.cpp \
  fuzz/exchange_fuzz.cpp

run() {
  local name=$1 runs=$2
  local scratch
  scratch=$(mktemp -d)
  echo "fuzzing $name: $runs inputs"
  "$out/$name" -runs="$runs" -max_len=4096 -print_final_stats=1 -artifact_prefix="$out/$name-" \
    "$scratch" "fuzz/corpus/$name" 2>"$out/$name.log" || { tail -40 "$out/$name.log"; rm -rf "$scratch"; exit 1; }
  grep -E 'stat::number_of_executed_units|Done' "$out/$name.log" | tail -2
  rm -rf "$scratch"
}
run frame_parser_fuzz $((100000 * scale))
run exchange_fuzz $((40000 * scale))

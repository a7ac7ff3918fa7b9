#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang and libFuzzer (in build-fuzz/ unless
# GATEHOLD_BUILD_DIR says otherwise) and runs each one for
# GATEHOLD_FUZZ_SECONDS (60 unless set), from its seed corpus in fuzz/corpus.
# Inputs it finds that reach new code are kept in build-fuzz/fuzz/found/NAME,
# not in the repository. A crash, a leak, a hang past 10 s or an allocation
# past 2 GiB stops the run: the input is written beside as crash-*, leak-*,
# timeout-* or oom-*, and the script exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
root=$PWD
build=${GATEHOLD_BUILD_DIR:-build-fuzz}
seconds=${GATEHOLD_FUZZ_SECONDS:-60}
targets=(filter component uri tablefile)
# The tool, examples, plugin and benchmarks are not needed, only what the
# fuzz targets are made of.
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGATEHOLD_BUILD_TOOLS=OFF -DGATEHOLD_BUILD_EXAMPLES=OFF -DGATEHOLD_BUILD_DESIGNER_PLUGIN=OFF \
  -DGATEHOLD_BUILD_BENCHMARKS=OFF -DGATEHOLD_INSTALL=OFF > "$build/configure.log" \
  || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j2 $(printf -- '--target fuzz_%s ' "${targets[@]}")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
for name in "${targets[@]}"; do
  found="$build/fuzz/found/$name"
  mkdir -p "$found"
  echo "== fuzz_$name for ${seconds}s"
  (cd "$build/fuzz" && "./fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "found/$name" "$root/fuzz/corpus/$name" 2>&1 | tail -n 25)
done

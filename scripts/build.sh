#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT
# Configures and builds Gatehold in build/ (or $GATEHOLD_BUILD_DIR): all of
# it, or only the targets named (e.g. `build.sh gatehold-demo`) and what they
# need.
# With GATEHOLD_SANITIZE set (e.g. address,undefined) everything is built with
# those sanitizers, in build-sanitize/ unless GATEHOLD_BUILD_DIR says otherwise,
# and without the benchmarks, whose figures would mean nothing there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
sanitize=${GATEHOLD_SANITIZE:-}
if [ -n "$sanitize" ]; then
  build=${GATEHOLD_BUILD_DIR:-build-sanitize}
  benchmarks=OFF
else
  build=${GATEHOLD_BUILD_DIR:-build}
  benchmarks=ON
fi
# Both options are passed every time, so that a build directory never keeps a
# setting from an earlier run.
cmake -S . -B "$build" -G Ninja -DGATEHOLD_WERROR=ON \
  "-DGATEHOLD_SANITIZE=$sanitize" -DGATEHOLD_BUILD_BENCHMARKS=$benchmarks
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j2 "${targets[@]}"

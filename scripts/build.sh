#!/usr/bin/env bash
# Configures and builds Gatehold in build/ (or $GATEHOLD_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${GATEHOLD_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DGATEHOLD_WERROR=ON
cmake --build "$build" -j2

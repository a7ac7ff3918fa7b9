#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test. Exits non-zero on
# any failure. With GATEHOLD_SANITIZE set (e.g. address,undefined) it builds
# and runs the whole suite with those sanitizers, in build-sanitize/ unless
# GATEHOLD_BUILD_DIR says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -n "${GATEHOLD_SANITIZE:-}" ]; then
  build=${GATEHOLD_BUILD_DIR:-build-sanitize}
  # Leaks are checked: ownership is what the component framework is about, and
  # a component or dialog never freed is a real finding. The caches that
  # fontconfig, GLib and Qt's platform plugins keep for the life of the process
  # are suppressed by library (cmake/lsan-suppressions.txt), so a machine with
  # other fonts does not fail the run; on Debian 12 the suite reports no leak.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/cmake/lsan-suppressions.txt:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  build=${GATEHOLD_BUILD_DIR:-build}
fi
cd "$build"
QT_QPA_PLATFORM=offscreen ctest -j2 --output-on-failure --timeout 300

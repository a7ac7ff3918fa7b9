#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT
# Installs what is missing, builds what the demo needs (not the tests or the
# benchmarks), and runs the demo application on its built-in users table (made
# in build/examples/demo/demo-data/ on first run). Without a display it shows
# the gatehold tool at work instead, and says how to see the window on a
# virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${GATEHOLD_BUILD_DIR:-build}
[ -n "${GATEHOLD_SANITIZE:-}" ] && build=${GATEHOLD_BUILD_DIR:-build-sanitize}

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  target=gatehold-demo
  what="the demo application"
else
  target=gatehold_tool
  what="the gatehold tool"
fi
# The build shows its own progress ([step/steps] per file); the first build
# compiles the library and takes a few minutes.
echo "Building $what in $build/ ..."
bash scripts/build.sh "$target"
build=$(realpath "$build")

if [ "$target" = gatehold-demo ]; then
  exec "$build/examples/demo/gatehold-demo"
fi

cat <<'EOF'

No display (DISPLAY and WAYLAND_DISPLAY are unset), so the demo window cannot
open. Here is the gatehold tool at work instead, on a users table of its own.

To run the real window on a virtual display (Debian package xvfb):
  Xvfb :99 -screen 0 1024x768x24 &
  DISPLAY=:99 bash scripts/demo.sh
The window is then drawn on display :99, not on this terminal.

EOF
tool="$build/tools/gatehold/gatehold"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

show() { echo "\$ gatehold $*"; "$tool" "$@"; }
# Secrets stay off command lines, where other users of the machine see them:
# the table password comes from a variable, the others from standard input.
echo "\$ export USERS_TABLE_PASSWORD=demo"
export USERS_TABLE_PASSWORD=demo
echo "\$ echo master | gatehold create users.db --audit on --table-password-env USERS_TABLE_PASSWORD"
echo master | "$tool" create users.db --audit on --table-password-env USERS_TABLE_PASSWORD
echo "\$ echo secret | gatehold users add users.db amy --real-name 'Amy Pond' --access 3 --table-password-env USERS_TABLE_PASSWORD"
echo secret | "$tool" users add users.db amy --real-name 'Amy Pond' --access 3 --table-password-env USERS_TABLE_PASSWORD
show users list users.db --table-password-env USERS_TABLE_PASSWORD
show check users.db --table-password-env USERS_TABLE_PASSWORD
show audit users.db --table-password-env USERS_TABLE_PASSWORD

#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo application on its
# built-in users table (made in build/examples/demo/demo-data/ on first run).
# Without a display it shows the gatehold tool at work instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
build=$(realpath "${GATEHOLD_BUILD_DIR:-build}")

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  exec "$build/examples/demo/gatehold-demo"
fi

echo "No display: the demo window needs one. Here is the gatehold tool instead."
tool="$build/tools/gatehold/gatehold"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

show() { echo "\$ gatehold $*"; "$tool" "$@"; }
# Secrets stay off command lines, where other users of the machine see them:
# the table password comes from a variable, the others from standard input.
echo "\$ export USERS_TABLE_PASSWORD=demo"
export USERS_TABLE_PASSWORD=demo
echo "\$ echo master | gatehold create users.db --table-password-env USERS_TABLE_PASSWORD"
echo master | "$tool" create users.db --table-password-env USERS_TABLE_PASSWORD
echo "\$ echo secret | gatehold users add users.db amy --real-name 'Amy Pond' --access 3 --table-password-env USERS_TABLE_PASSWORD"
echo secret | "$tool" users add users.db amy --real-name 'Amy Pond' --access 3 --table-password-env USERS_TABLE_PASSWORD
show users list users.db --table-password-env USERS_TABLE_PASSWORD
show check users.db

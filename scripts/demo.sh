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
show create users.db --master-password master --table-password demo
echo "\$ echo secret | gatehold users add users.db amy --real-name 'Amy Pond' --access 3 --table-password demo"
echo secret | "$tool" users add users.db amy --real-name 'Amy Pond' --access 3 --table-password demo
show users list users.db --table-password demo
show check users.db

#!/usr/bin/env bash
# Installs what is missing, builds, and shows Gatehold at work: the gatehold
# tool makes a users table in a scratch directory, adds a user, lists and
# checks the table, and shows how a password is stored.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
tool=$(realpath "${GATEHOLD_BUILD_DIR:-build}/tools/gatehold/gatehold")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

show() { echo "\$ gatehold $*"; "$tool" "$@"; }
show create users.db --master-password master --table-password demo
echo "\$ echo secret | gatehold users add users.db amy --real-name 'Amy Pond' --access 3 --table-password demo"
echo secret | "$tool" users add users.db amy --real-name 'Amy Pond' --access 3 --table-password demo
show users list users.db --table-password demo
show check users.db
show cipher encrypt master

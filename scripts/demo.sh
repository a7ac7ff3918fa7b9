#!/usr/bin/env bash
# Installs what is missing, builds, and shows Gatehold at work: the gatehold
# tool enciphers the default master password the way a users table stores it,
# and reads the stored form back.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
tool=${GATEHOLD_BUILD_DIR:-build}/tools/gatehold/gatehold
stored=$("$tool" cipher encrypt master)
echo "Password \"master\" is stored as (hex): $stored"
echo "Read back: $("$tool" cipher decrypt "$stored")"

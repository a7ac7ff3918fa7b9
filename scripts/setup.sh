#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages that Gatehold builds and tests with, when
# any is missing. Runs as root (or through sudo when available).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-tools-dev qt6-l10n-tools # Qt Linguist's lupdate and lrelease, for the catalogs
  libsqlite3-dev libsodium-dev
  libpwquality-dev cracklib-runtime # the password policy: libpwquality, and the dictionary cracklib-runtime builds
  libgtest-dev libbenchmark-dev
  postgresql libpq-dev # a server that the tests start for themselves, and its client library
  fonts-dejavu-core
  dpkg-dev lintian git # dpkg-shlibdeps and lintian for the Debian packages; the FetchContent test clones
  doxygen # the API reference (cmake --build build --target docs)
  # The QML module, its login form's controls and its Qt Quick tests
  qt6-declarative-dev qml6-module-qtquick qml6-module-qtquick-controls
  qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qtquick-window
  qml6-module-qtqml-workerscript qml6-module-qttest
  clang libclang-rt-14-dev # libFuzzer, for scripts/fuzz.sh
  # Sign-on: a Kerberos realm and an LDAP directory that the tests make for
  # themselves, and the client programs (kinit, ldapadd) they fill them with
  krb5-kdc krb5-admin-server krb5-user slapd ldap-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# The daemons among them (slapd, the Kerberos KDC) are not started by their
# installation: the tests start servers of their own, and a KDC without a
# realm would fail to start and fail the installation with it.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
  $sudo chmod 755 "$policy"
  trap '$sudo rm -f "$policy"' EXIT
fi
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package in build/
# (or $TOLVAN_BUILD_DIR): tolvan_<version>-1_<architecture>.deb.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLVAN_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
TOLVAN_BUILD_DIR="$build" "$top/scripts/build.sh"
cd "$build"
cpack -G DEB

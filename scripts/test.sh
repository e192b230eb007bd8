#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLVAN_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
TOLVAN_BUILD_DIR="$build" "$top/scripts/build.sh" -DTOLVAN_WERROR=ON
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 120

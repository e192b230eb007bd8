#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLVAN_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
TOLVAN_BUILD_DIR="$build" "$top/scripts/build.sh"
exec "$build/ui/tolvan" "$@"

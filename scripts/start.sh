#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLVAN_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
TOLVAN_BUILD_DIR="$build" "$top/scripts/build.sh"
if [ -x "$build/ui/tolvan" ]; then
  exec "$build/ui/tolvan" "$@"
fi
echo "Built. The main window is not there yet; it comes with the windows of the program."

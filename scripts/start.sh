#!/usr/bin/env bash
# Installs what is missing, builds the program alone (not the tests and
# benchmarks: scripts/test.sh builds those) and starts it. It opens a window,
# so it needs a desktop session (a display); arguments go to the program
# (a returns file to start with).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLVAN_BUILD_DIR:-$top/build}
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "start.sh: no display: run it in a desktop session (or with QT_QPA_PLATFORM set)" >&2
  exit 1
fi
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target tolvan
exec "$build/ui/tolvan" "$@"

#!/usr/bin/env bash
# Configures and builds the program out of tree, in build/ (or $TOLVAN_BUILD_DIR);
# arguments are passed on to cmake's configure step (e.g. -DTOLVAN_WERROR=ON).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLVAN_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

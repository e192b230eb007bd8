#!/usr/bin/env bash
# Installs what is missing, checks the layout of the C++ sources, builds with
# warnings as errors, and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLVAN_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
if ! layout=$("$top/scripts/format-check.sh"); then
  echo "The layout of these C++ files differs from .clang-format:"
  printf '%s\n' "$layout" | tail -n 20
  exit 1
fi
TOLVAN_BUILD_DIR="$build" "$top/scripts/build.sh" -DTOLVAN_WERROR=ON
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 120

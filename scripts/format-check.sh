#!/usr/bin/env bash
# Lists the C++ files whose layout differs from .clang-format, with the
# number of their lines that clang-format would rewrite, in each and in
# all; exits 1 when any differs. It changes no file; the test script runs
# it first. Apply the layout with `clang-format -i --style=file FILE`.
#   format-check.sh [FILE...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if ! command -v clang-format >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang-format
fi
if [ "$#" -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
total=0
differing=0
for f in "${files[@]}"; do
  changed=$(clang-format --style=file "$f" | diff "$f" - | grep -c '^<' || true)
  if [ "$changed" -gt 0 ]; then
    echo "$f: $changed lines"
    total=$((total + changed))
    differing=$((differing + 1))
  fi
done
echo "$differing of ${#files[@]} files differ, $total lines"
[ "$differing" -eq 0 ]

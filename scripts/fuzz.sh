#!/usr/bin/env bash
# Builds the returns file fuzzer with clang (libFuzzer, ASan, UBSan) and runs
# it for the given number of seconds (default 60). Not part of the tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
if ! command -v clang++ >/dev/null || ! dpkg-query -W libclang-rt-14-dev >/dev/null 2>&1; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang libclang-rt-14-dev
fi
build=$top/build-fuzz
CXX=clang++ cmake -S "$top/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
mkdir -p "$build/corpus"
printf '5190\r\n5380\r\n5680\r\n' > "$build/corpus/seed.txt"
"$build/returns_fuzz" -max_total_time="$seconds" -max_len=4096 "$build/corpus"

#!/usr/bin/env bash
# Builds the returns file fuzzers with clang (libFuzzer, ASan, UBSan) and runs
# one for the given number of seconds (default 60): returns_fuzz (the
# fixed-width and flat SEPA readers, the default) or pain002_fuzz (the SEPA
# report reader).
# Not part of the tests.
#
#   scripts/fuzz.sh [SECONDS] [returns_fuzz|pain002_fuzz]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
target=${2:-returns_fuzz}
if ! command -v clang++ >/dev/null || ! dpkg-query -W libclang-rt-14-dev >/dev/null 2>&1; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang libclang-rt-14-dev
fi
build=$top/build-fuzz
CXX=clang++ cmake -S "$top/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
case $target in
  returns_fuzz)
    corpus=$build/corpus
    mkdir -p "$corpus"
    printf '5190\r\n5380\r\n5680\r\n' > "$corpus/seed.txt"
    cp "$top"/tests/returns/plano/*.txt "$corpus/"
    max_len=8192 ;;
  pain002_fuzz)
    corpus=$build/corpus-pain002
    mkdir -p "$corpus"
    cp "$top"/tests/returns/sepa/*.xml "$corpus/"
    max_len=65536 ;; # several of the parts the reader gives the parser
  *) echo "unknown fuzz target: $target" >&2; exit 2 ;;
esac
"$build/$target" -max_total_time="$seconds" -max_len="$max_len" "$corpus"

#!/usr/bin/env bash
# Runs the whole test suite N times at once (default 5) on a machine kept
# busy by one endless loop per core, and prints each run's result with the
# names of the tests that failed: a test that races or hangs under load
# shows here. Builds first, as the test script does; not part of the tests.
#   stress-tests.sh [N]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLVAN_BUILD_DIR:-$top/build}
runs=${1:-5}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [N]" >&2; exit 2; }

TOLVAN_BUILD_DIR="$build" "$top/scripts/build.sh" -DTOLVAN_WERROR=ON

logs=$(mktemp -d)
busy=()
stop_busy() {
  for p in "${busy[@]}"; do kill "$p" 2>/dev/null || true; done
  wait "${busy[@]}" 2>/dev/null || true
  busy=()
}
pids=()
stop_runs() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap 'stop_runs; stop_busy; rm -rf "$logs"' EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$(nproc)"); do
  bash -c 'while :; do :; done' &
  busy+=($!)
done

cd "$build"
started=$(date +%s)
for i in $(seq "$runs"); do
  ctest --parallel "$(nproc)" --timeout 120 --output-on-failure --output-log "$logs/run$i.log" \
    >"$logs/run$i.out" 2>&1 &
  pids+=($!)
done
failed_runs=0
for i in $(seq "$runs"); do
  status=0
  wait "${pids[$((i - 1))]}" || status=$?
  summary=$(grep -E '^[0-9]+% tests passed' "$logs/run$i.out" || echo "no summary (ctest status $status)")
  echo "run $i: $summary"
  if [ "$status" -ne 0 ]; then
    failed_runs=$((failed_runs + 1))
    sed -n '/^The following tests FAILED:/,/^Errors while running/p' "$logs/run$i.out" | grep -E '^\s+[0-9]+ - ' || true
    cp "$logs/run$i.out" "$build/stress-run$i.log"
    echo "  output kept in $build/stress-run$i.log"
  fi
done
pids=() # all waited for: their numbers may belong to others now
stop_busy
echo "$((runs - failed_runs)) of $runs runs passed in $(( $(date +%s) - started )) s"
[ "$failed_runs" -eq 0 ]

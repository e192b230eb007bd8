#!/usr/bin/env bash
# Drives the real tolvan executable in a virtual X display, as a user would:
# choose a returns file through the file-open dialog, print its receipts
# (with no printer reachable, so the print run shows its failure message and
# the picture window is loaded all the same), acknowledge the message and the
# completion window, convert the file into its workbook, then end the program
# with Alt+C. The program must end by itself, with nothing left running.
#
# On the way it checks what the process has loaded: once the main window is
# shown and painted, no image format plugin, no printing library and no
# library of the workbook writer; the printer module with CUPS after the
# print run, the spreadsheet module with libgsf after the conversion.
#
# Usage: real_program_test.sh TOLVAN_EXECUTABLE VERSION
set -uo pipefail
tolvan=$1
version=$2

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    if [ -n "${CI:-}" ]; then echo "missing $tool"; exit 1; fi
    echo "skipped: $tool is not installed"; exit 77
  fi
done

work=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

# A display of its own, whose number the server picks and tells once it
# takes connections: two tests starting together never pick the same one
# (as xvfb-run -a can, looking for a free number before it starts).
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "FAILED: the virtual display did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
# The server has told its number; wait (10 s at most) until a client is
# really let in, as on a loaded machine the program could come too early.
for _ in $(seq 100); do
  timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 \
  || { echo "FAILED: the virtual display $DISPLAY takes no connections"; cat "$work/xvfb.log"; exit 1; }
printf '5190            311204\r\n5380                        CLUB\r\n5680            REF1        PEPE\r\n' > "$work/DEVOL.TXT"

# No print spooler: the default printer cannot be had.
export CUPS_SERVER="$work/no-spooler"

# What the display and the program were doing when a step failed: every
# visible window with its caption, and the program's state, so that a failure
# seen once can be explained.
report() {
  if kill -0 "$xvfb" 2>/dev/null; then echo "display $DISPLAY: server running"; else echo "display $DISPLAY: server gone"; fi
  sed 's/^/  xvfb: /' "$work/xvfb.log" | tail -n 5
  echo "visible windows:"
  for id in $(xdo search --onlyvisible --name '.' 2>/dev/null); do
    echo "  $id $(xdo getwindowname "$id" 2>/dev/null)"
  done
  echo "focused window: $(xdo getwindowfocus 2>/dev/null)"
  ps -o pid,stat,etime,time,wchan:24,args -p "$pid" 2>/dev/null | sed 's/^/  /'
}

# Every call of xdotool has its deadline: one that waits for a window that
# went (windowfocus --sync) must not keep the test waiting.
xdo() { timeout 5 xdotool "$@"; }

fail() { echo "FAILED: $*"; report; kill "$pid" 2>/dev/null; exit 1; }

# The id of the visible window whose caption matches, waiting up to 10 s
# (or the given tenths of a second).
window() {
  local id
  for _ in $(seq "${2:-100}"); do
    id=$(xdo search --onlyvisible --name "$1" 2>/dev/null | tail -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Sends keys to a window after giving it the keyboard (there is no window manager).
keys() {
  xdo windowfocus --sync "$1" && xdo key --delay 50 "${@:2}"
}

# Waits up to 10 s (or the given tenths of a second) for a window to go away.
gone() {
  for _ in $(seq "${3:-100}"); do
    xdo search --onlyvisible --name "$1" 2>/dev/null | grep -qx "$2" || return 0
    sleep 0.1
  done
  return 1
}

# Presses keys at a window until it has gone, for up to 20 s: on a busy
# machine a key may reach the window before it takes the keyboard and be
# lost. A window that closes on the first press gets no second one.
close_with() {
  local name=$1 id=$2
  shift 2
  for _ in $(seq 20); do
    keys "$id" "$@"
    gone "$name" "$id" 10 && return 0
  done
  return 1
}

"$tolvan" &
pid=$!

main=$(window "^Tolvan - Ver ${version//./\\.} $" 300) || fail "the main window did not open"

# Whether the program has a file whose path matches mapped; the maps are read
# again for up to 2 s, so that a paint still under way is waited for.
loaded() { grep -Eq "$1" "/proc/$pid/maps"; }
never_loaded() {
  for _ in $(seq 20); do
    loaded "$1" && fail "loaded at start: $(grep -Eo "/[^ ]*($1)[^ ]*" "/proc/$pid/maps" | sort -u | tr '\n' ' ')"
    sleep 0.1
  done
}
never_loaded '/imageformats/|libcups|libgsf|libgobject|libQt6PrintSupport|tolvan-printer|tolvan-spreadsheet'
# The open-folder picture, in window pixels (below the menu bar). The first
# click may come before the window takes input on a busy machine: try again.
dialog=""
for _ in $(seq 5); do
  xdo mousemove --window "$main" 368 62 click 1
  dialog=$(window "^Abrir fichero a filtrar$" 30) && break
done
[ -n "$dialog" ] || fail "the file-open dialog did not open"
# The name is typed over whatever an earlier try left in the name box.
chosen=""
for _ in $(seq 5); do
  keys "$dialog" ctrl+a && xdo type --delay 10 "$work/DEVOL.TXT" && xdo key Return
  gone "^Abrir fichero a filtrar$" "$dialog" 40 && { chosen=1; break; }
done
[ -n "$chosen" ] || fail "the file-open dialog did not close"

# On a busy machine the key may reach the window before it takes the
# keyboard: press it again while no message has come. A press that arrives
# during the run is ignored by the window, so no second run starts.
box=""
for _ in $(seq 5); do
  keys "$main" alt+i
  box=$(window "^Tolvan$" 60) && break
done
[ -n "$box" ] || fail "no message after the print run"
close_with "^Tolvan$" "$box" Return || fail "the message box did not close"
done_window=$(window "^Tolvan$") || fail "the completion window did not open"
[ "$done_window" != "$box" ] || fail "the message box is still there"
close_with "^Tolvan$" "$done_window" Return || fail "the completion window did not close"
loaded '/tolvan-printer\.so$' && loaded '/libcups\.so' || fail "the print run did not load the printer module"
loaded '/libgsf' && fail "the print run loaded the workbook writer's libraries"

# "&Generar": the workbook beside the returns file, an OLE2 compound file.
done_window=""
for _ in $(seq 5); do
  keys "$main" alt+g
  done_window=$(window "^Tolvan$" 60) && break
done
[ -n "$done_window" ] || fail "no completion window after the conversion"
close_with "^Tolvan$" "$done_window" Return || fail "the completion window did not close"
[ "$(head -c 8 "$work/DEVOL.xls" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = d0cf11e0a1b11ae1 ] \
  || fail "no workbook written: $(ls -l "$work")"
loaded '/tolvan-spreadsheet\.so$' && loaded '/libgsf' || fail "the conversion did not load the spreadsheet module"

# Alt+C until the program has ended, for up to 20 s.
for _ in $(seq 20); do
  kill -0 "$pid" 2>/dev/null && keys "$main" alt+c 2>/dev/null
  for _ in $(seq 10); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      [ "$status" -eq 0 ] || fail "the program ended with status $status"
      pgrep -P $$ -x tolvan >/dev/null && fail "a tolvan process stayed behind"
      echo "1 passed, 0 failed"
      exit 0
    fi
    sleep 0.1
  done
done
fail "the program did not end after Alt+C"

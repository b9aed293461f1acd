#!/usr/bin/env bash
# screenshots.sh [BIN] : retakes the pictures in docs/screenshots/ from the
# programs in BIN (default build/bin), each window with its frame, on an X
# server of its own with a window manager (Xvfb and openbox).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/bin}
out=$root/docs/screenshots
work=$(mktemp -d)
pids=()
cleanup() {
  # The programs first, then the window manager and the server.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work LANG=C.UTF-8 LC_ALL=C.UTF-8
mkdir -p "$work/config"
XDG_CONFIG_HOME=$work/config openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

cp "$bin/Natdesk" "$bin/Natwatch" "$work/"

# Records: first name, last name, day, month, year, home, business, e-mail.
write_data() {
  python3 - "$work/Birthday.bdy" "$@" <<'PY'
import struct, sys
out = bytearray()
for row in sys.argv[2:]:
    f, l, d, m, y, h, b, e = row.split('|')
    t = lambda s, w: s.encode('cp1252').ljust(w, b' ')[:w]
    out += t(f, 30) + t(l, 30) + struct.pack('<ddd', float(d), float(m), float(y))
    out += t(h, 15) + t(b, 15) + t(e, 50)
open(sys.argv[1], 'wb').write(out)
PY
}

# Waits for a visible window with exactly this title and prints its id.
wait_window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n1) || true
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.05
  done
  echo "no window \"$1\"" >&2
  return 1
}

# Waits until the window has the focus.
wait_active() {
  for _ in $(seq 200); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return
    sleep 0.05
  done
  echo "window $1 never became active" >&2
  return 1
}

# The window with its frame, once it has settled.
shoot() {
  sleep 0.5
  import -frame -window "$1" "$out/$2"
  echo "$out/$2"
}

day=$(date +%-d)
month=$(date +%-m)

write_data "Annabel|Lee|$day|$month|1970|01632 960123|01632 960456|annabel@example.org" \
  "Marguerite|Delacroix-Hale|$day|$month|1958|(01632) 960 551|(01632) 960 998|m.delacroix@example.org" \
  "Tomas|Brennan|3|4|1984|01632 960777||tomas@example.org"
"$work/Natdesk" &
pids+=($!)
main=$(wait_window "Korvane Birthdays")
shoot "$main" natdesk.png
wait_active "$main"
xdotool key alt+h
help=$(wait_window "Korvane Birthdays Help ")
wait_active "$help"
shoot "$help" helpform.png
xdotool key Return
wait_active "$main"
# A day of 32 in the day box, then on to the month box: the date check.
read -r x y < <(xwininfo -id "$main" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
xdotool mousemove $((x + 31)) $((y + 184)) click 1
xdotool key ctrl+a
xdotool type 32
xdotool key Tab
box=$(wait_window "Invalid Date Entry !!")
shoot "$box" invalid-date.png
xdotool key Return
kill "${pids[-1]}"

write_data "Marguerite|Delacroix-Hale|$day|$month|1958|(01632) 960 551|(01632) 960 998|m.delacroix@example.org"
"$work/Natwatch" &
pids+=($!)
main=$(wait_window "Korvane Birthdays Vigilar")
shoot "$main" natwatch.png
read -r x y < <(xwininfo -id "$main" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
xdotool mousemove $((x + 168)) $((y + 288)) click 1
about=$(wait_window "About Korvane")
shoot "$about" about.png
xdotool key Return
wait_active "$main"
xdotool key Return
kill "${pids[-1]}" 2>/dev/null || true

# A name too long for the design width: the window grows to show it whole.
write_data "Wilhelmina-Josephine Alexandra|Montgomery-Fitzwilliam Castle|$day|$month|1961|01632 960 222||w.montgomery-fitzwilliam@castle.example.org"
"$work/Natwatch" &
pids+=($!)
main=$(wait_window "Korvane Birthdays Vigilar")
shoot "$main" natwatch-long.png

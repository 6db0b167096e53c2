#!/usr/bin/env bash
# Starts the real window program: --help, --version, a wrong option and an unreachable display
# without a display; then, on the test display, an archive given as a relative path and as a
# file URI named in the title, the error box for a file that is no archive, the window's size
# kept across a restart, and the private folder of Open removed when the program is told to end.
# Usage: program_test.sh TARNWICK SAMPLE_ARCHIVE WORK_DIR
set -euo pipefail
program=$(realpath "$1") sample=$2 work=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/config" "$work/data" "$work/My Games"
# Settings and recent files of these runs stay here, never in the user's own.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
cp "$sample" "$work/My Games/sample.sga"
echo "not an archive" >"$work/notes.txt"

# No display at all: these answer before the toolkit would look for one.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help) || fail "--help exited with $?"
[[ $out == "usage: tarnwick [ARCHIVE|FOLDER]"* ]] || fail "--help printed: $out"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version) || fail "--version exited with $?"
[[ $out =~ ^tarnwick\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed: $out"
status=0
err=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --bogus 2>&1 >/dev/null) || status=$?
[ $status -eq 2 ] || fail "a wrong option exited with $status"
[[ $err == "tarnwick: unknown option '--bogus'"* ]] || fail "a wrong option said: $err"

# A display that cannot be reached: one line saying so, not a crash.
status=0
err=$(env -u WAYLAND_DISPLAY DISPLAY=:9999 "$program" 2>&1 >/dev/null) || status=$?
# 128 + N is death by signal N; the toolkit's start failing returns -1, 255.
{ [ $status -ne 0 ] && [ $status -le 128 ]; } || [ $status -eq 255 ] ||
  fail "without a reachable display the program exited with $status: $err"
[[ $err == "tarnwick: cannot open the display"* ]] || fail "without a reachable display: $err"

[ -n "${DISPLAY:-}" ] || fail "the window checks need a display"

pid=
stop() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
  fi
}
trap stop EXIT

# start DIR ARGS...: the program started in DIR; sets pid.
start() {
  local dir=$1
  shift
  (cd "$dir" && exec "$program" "$@") >>"$work/program.log" 2>&1 &
  pid=$!
}

# window TITLE: the id of the program's visible window with exactly that title.
window() {
  local id name
  for _ in $(seq 150); do
    for id in $(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null); do
      name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
      if [ "$name" = "$1" ]; then
        echo "$id"
        return 0
      fi
    done
    kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
    sleep 0.1
  done
  fail "no window titled '$1'; there are: $(xdotool search --onlyvisible --pid "$pid" --name . getwindowname %@ 2>/dev/null)"
}

# close ID: File > Exit through its accelerator, as a user would, then wait for the end.
close() {
  xdotool windowfocus --sync "$1"
  xdotool key --clearmodifiers alt+F4
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || {
      wait "$pid" || fail "the program exited with $?"
      pid=
      return 0
    }
    sleep 0.1
  done
  fail "the program did not end on Alt+F4"
}

title="sample.sga ($work/My Games) - Brannox's Tarnwick"

start "$work" "My Games/sample.sga"
id=$(window "$title")
# A window size of the user's own, to be found again after a restart.
xdotool windowsize --sync "$id" 900 650
# GTK takes a new size at its next layout pass, while a key press is handled at once: let the
# window see its size before it is told to close.
sleep 0.5
close "$id"
settings=$XDG_CONFIG_HOME/tarnwick/tarnwick.conf
grep -qx 'Width=900' "$settings" || fail "the width was not kept: $(cat "$settings")"

start / "file://${work// /%20}/My%20Games/sample.sga"
id=$(window "$title")
read -r width height < <(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
[ "$width" = 900 ] && [ "$height" = 650 ] || fail "restarted at ${width}x$height, not 900x650"
grep -q "file://${work// /%20}/My%20Games/sample.sga" "$XDG_DATA_HOME/recently-used.xbel" ||
  fail "the archive is not among the recent files"
close "$id"

# A file that is no archive: the error box, over the empty window that stays.
start / "$work/notes.txt"
window "Error opening SGA" >/dev/null
window "Brannox's Tarnwick" >/dev/null
stop

# Open on a file copies it into a private folder (a stand-in opener notes the copy); told to end
# instead of closed, the program still removes that folder, then ends by the signal.
mkdir -p "$work/bin" "$work/tmp"
printf '#!/bin/sh\necho "$1" >>"%s/opened.txt"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export TMPDIR=$work/tmp PATH=$work/bin:$PATH
start "$work" "My Games/sample.sga"
id=$(window "$title")
read -r width < <(xwininfo -id "$id" | awk '/Width:/ {print $2}')
# The file list's first file (below the toolbar, the path, the header and the data directory's
# row), selected, then Open from its context menu.
xdotool mousemove --window "$id" --sync $((width * 3 / 5)) 156 click 1
sleep 0.3
xdotool click 3
sleep 0.5
xdotool key Down Down Return
for _ in $(seq 100); do
  [ -s "$work/opened.txt" ] && break
  sleep 0.1
done
opened=$(cat "$work/opened.txt" 2>/dev/null) || fail "Open handed nothing to the opener"
[[ $opened == "$work/tmp/tarnwick-"*/manifest.txt ]] || fail "Open handed on $opened"
[ -f "$opened" ] || fail "the copy to open is not there"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ $status -eq 143 ] || fail "told to end, the program exited with $status"
leftover=$(find "$work/tmp" -mindepth 1)
[ -z "$leftover" ] || fail "the private folder stayed: $leftover"
echo "the program starts on its arguments and remembers its size; its private folder goes at a signal"

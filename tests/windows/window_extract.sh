#!/usr/bin/env bash
# The Windows window program under Wine on a virtual display: it opens the archive given as its
# argument, a file is extracted by keyboard alone (the file list, the first file, Enter, Enter on
# the extract dialog), and the written bytes are compared with what tarnwick-cli.exe's cat gives
# for the same archive path. Screenshots of each step are left in WORK_DIR.
#
#   xvfb-run -a -s '-screen 0 1600x1200x24 -noreset' \
#     bash tests/windows/window_extract.sh TARNWICK_EXE TARNWICK_CLI_EXE ARCHIVE WORK_DIR
#
# Wine runs in a private prefix inside WORK_DIR, with HOME there too, so that Wine's documents
# folder (where the dialog proposes to extract) is not the user's own.
set -euo pipefail
program=$(realpath "$1") cli=$(realpath "$2") archive=$(realpath "$3") work=$4

fail() {
  echo "FAIL: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

[ -n "${DISPLAY:-}" ] || fail "the window needs a display (run under xvfb-run)"
for tool in wine xdotool import; do
  command -v $tool >/dev/null || fail "$tool is missing"
done

rm -rf "$work"
# Wine links its documents folder to $HOME/Documents when that exists.
mkdir -p "$work/home/Documents"
work=$(realpath "$work")
export HOME=$work/home WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A name outside ASCII on the way to the archive: it must reach the window as it is.
mkdir -p "$work/Spiele €"
cp "$archive" "$work/Spiele €/sample.sga"
wineboot --init >/dev/null 2>&1 || true
wineserver -w

pid=
stop() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
  fi
  wineserver -k 2>/dev/null || true
}
trap stop EXIT

# window TITLE_PATTERN: the id of the visible window whose title matches the extended regex.
window() {
  local id name
  for _ in $(seq 300); do
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
      if [[ $name =~ $1 ]]; then
        echo "$id"
        return 0
      fi
    done
    kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
    sleep 0.2
  done
  fail "no window titled like '$1'; there are: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
}

# keys WINDOW KEY...: keys typed into the window, a moment apart, as a user would.
keys() {
  local id=$1
  shift
  for key in "$@"; do
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
    xdotool key --clearmodifiers "$key"
    sleep 0.5
  done
}

(cd "$work" && exec wine "$program" "$work/Spiele €/sample.sga") >"$work/program.log" 2>&1 &
pid=$!

main=$(window "sample\.sga")
sleep 2
import -window root "$work/1-opened.png"

# The tree has the focus after opening; Tab moves to the file list, Home selects its first row,
# Enter extracts it.
keys "$main" Tab Home Return
dialog=$(window "^Extract File$")
sleep 1
import -window root "$work/2-dialog.png"
keys "$dialog" Return

# The run ends in a message box over the dialog, with the same title, that Enter closes, and
# the dialog with it: then the file is there whole.
titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
for _ in $(seq 300); do
  [ "$(titled "Extract File" | wc -l)" -ge 2 ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
  sleep 0.2
done
sleep 1
import -window root "$work/3-extracted.png"
[ "$(titled "Extract File" | wc -l)" -ge 2 ] || fail "no message box after the extraction"
keys "$(titled "Extract File" | tail -n 1)" Return
for _ in $(seq 100); do
  [ -z "$(titled "Extract File")" ] && break
  sleep 0.2
done
[ -z "$(titled "Extract File")" ] || fail "the extract dialog stayed open"

documents=$HOME/Documents
written=$(find -L "$documents" -type f | head -n 1)
[ -n "$written" ] || fail "nothing was written under $documents"
[ "$(find -L "$documents" -type f | wc -l)" -eq 1 ] ||
  fail "more than the one file was written: $(find -L "$documents" -type f)"

# Its path below the documents folder is its path in the archive.
inside=${written#"$documents"/}
wine "$cli" cat "$work/Spiele €/sample.sga" "$inside" >"$work/expected" 2>"$work/cli.log" ||
  fail "tarnwick-cli.exe cat failed: $(cat "$work/cli.log")"
cmp "$written" "$work/expected" || fail "the extracted $inside differs from the archive's content"
[ -s "$written" ] || fail "the extracted $inside is empty"
echo "extracted $inside, $(stat -c %s "$written") bytes, as in the archive"

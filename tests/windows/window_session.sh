# The window program under Wine on the current (virtual) display, for the window tests: sourced,
# after WORK has been set to the test's own folder, which is made anew.
#
# Wine runs in a private prefix inside WORK, with HOME there too, so that Wine's documents folder
# (where the extract dialog proposes to write) is not the user's own. With TARNWICK_WINE_DPI set
# (144 for one and a half times the usual size) Wine reports that many dots per inch to the
# program, as a Windows display scaled up does.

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
documents=$HOME/Documents
wineboot --init >/dev/null 2>&1 || true
if [ -n "${TARNWICK_WINE_DPI:-}" ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$TARNWICK_WINE_DPI" /f >/dev/null 2>&1 || fail "could not set the display's DPI"
fi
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

# start ARGUMENTS...: the window program started with them, in WORK, in the background.
start() {
  (cd "$work" && exec wine "$program" "$@") >"$work/program.log" 2>&1 &
  pid=$!
}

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

# type_text WINDOW TEXT: the text typed into the window.
type_text() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
  xdotool type --delay 100 "$2"
  sleep 0.5
}

shot() { import -window root "$work/$1.png"; }

titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }

# extract_with_dialog ARCHIVE SHOT_PREFIX: with the extract dialog on its way, Enter accepts it.
# Message boxes come over the dialog with its title: one that offers to make the destination's
# folder, and the one that ends the run, which closes the dialog with it; Enter answers each.
# Then the one file written below the documents folder must hold the bytes that
# tarnwick-cli.exe's cat gives for its path in ARCHIVE.
extract_with_dialog() {
  local archive=$1 prefix=$2 dialog box answered=0
  dialog=$(window "^Extract File$")
  sleep 1
  shot "$prefix-dialog"
  keys "$dialog" Return
  for _ in $(seq 300); do
    [ -z "$(titled "Extract File")" ] && break
    # Keys given to the dialog while a box is over it would be lost.
    box=$(titled "Extract File" | { grep -v -x -e "$dialog" || true; } | tail -n 1)
    if [ -n "$box" ]; then
      sleep 1
      answered=$((answered + 1))
      shot "$prefix-message-$answered"
      # The box may go between the search and the key; then the key is not needed.
      keys "$box" Return 2>/dev/null || true
      for _ in $(seq 50); do
        titled "Extract File" | grep -q -x -e "$box" || break
        sleep 0.2
      done
      continue
    fi
    kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
    sleep 0.2
  done
  [ -z "$(titled "Extract File")" ] || fail "the extract dialog stayed open"
  [ $answered -ge 1 ] || fail "no message box after the extraction"

  local written below inside
  written=$(find -L "$documents" -type f | head -n 1)
  [ -n "$written" ] || fail "nothing was written under $documents"
  [ "$(find -L "$documents" -type f | wc -l)" -eq 1 ] ||
    fail "more than the one file was written: $(find -L "$documents" -type f)"
  # What was written below the documents folder ends the file's path in the archive; the
  # archive's list says which file that is.
  below=${written#"$documents"/}
  wine "$cli" list "$archive" 2>"$work/cli.log" | tr -d '\r' >"$work/archive.list" ||
    fail "tarnwick-cli.exe list failed: $(cat "$work/cli.log")"
  inside=$(awk -v below="$below" '$0 == below || substr($0, length($0) - length(below)) == "/" below' \
    "$work/archive.list")
  [ "$(printf '%s\n' "$inside" | grep -c .)" -eq 1 ] ||
    fail "the written $below is no one file of the archive: ${inside:-none}"
  wine "$cli" cat "$archive" "$inside" >"$work/expected" 2>"$work/cli.log" ||
    fail "tarnwick-cli.exe cat failed: $(cat "$work/cli.log")"
  cmp "$written" "$work/expected" || fail "the extracted $inside differs from the archive's content"
  [ -s "$written" ] || fail "the extracted $inside is empty"
  extracted=$inside
  extracted_file=$written
}

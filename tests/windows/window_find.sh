#!/usr/bin/env bash
# The Windows window program under Wine on a virtual display, on a folder of archives: it opens
# the folder given as its argument, Ctrl+F and NAME find the file of that name, which only the
# second archive holds, Enter goes into the results and Enter again to the file in its folder, and a
# third Enter extracts it; the written bytes are compared with what tarnwick-cli.exe's cat gives
# for that archive. Screenshots of each step are left in WORK_DIR.
#
#   xvfb-run -a -s '-screen 0 1600x1200x24 -noreset' \
#     bash tests/windows/window_find.sh TARNWICK_EXE TARNWICK_CLI_EXE ARCHIVE OTHER_ARCHIVE NAME \
#     WORK_DIR
set -euo pipefail
program=$(realpath "$1") cli=$(realpath "$2") first=$(realpath "$3") second=$(realpath "$4")
name=$5 work=$6
source "$(dirname "$0")/window_session.sh"

folder="$work/Spiele €"
mkdir -p "$folder"
cp "$first" "$folder/a.sga"
cp "$second" "$folder/b.sga"

# The name must be the one result: a file of the second archive only, and the only one there.
wine "$cli" list "$folder/a.sga" >"$work/a.list" 2>"$work/cli.log" &&
  wine "$cli" list "$folder/b.sga" >"$work/b.list" 2>>"$work/cli.log" ||
  fail "tarnwick-cli.exe list failed: $(cat "$work/cli.log")"
in_list() { tr -d '\r' <"$1" | awk -F/ -v name="$name" 'index(tolower($NF), tolower(name))' | wc -l; }
[ "$(in_list "$work/a.list")" -eq 0 ] && [ "$(in_list "$work/b.list")" -eq 1 ] ||
  fail "$name is not a name of the second archive's alone"

start "$folder"
main=$(window "Spiele")
sleep 2
shot 1-opened

keys "$main" ctrl+f
type_text "$main" "$name"
# The search runs off the window's thread; its results replace the list when they come.
sleep 3
shot 2-found
keys "$main" Return Return
sleep 1
shot 3-gone-to
keys "$main" Return
extract_with_dialog "$folder/b.sga" 4
[ "$(basename "$extracted")" = "$name" ] || fail "found $name but extracted $extracted"
echo "found $name and extracted it, $(stat -c %s "$extracted_file") bytes, as in b.sga"

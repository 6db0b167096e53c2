#!/usr/bin/env bash
# The Windows command-line tool under Wine against the Linux one: every command on an archive of
# every version gives the same output, messages and exit status, and extract writes the same
# tree. Names in any script read and write alike; names Windows cannot hold are made safe there,
# inside the destination.
# Usage: cli_parity.sh LINUX_CLI WINDOWS_CLI MAKE_SAMPLE MAKE_NAMES_ARCHIVE WORK_DIR
set -euo pipefail
linux_cli=$(realpath "$1") windows_cli=$(realpath "$2") make_sample=$(realpath "$3")
make_names=$(realpath "$4") work=$5

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
export WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$work/wine}
# A new prefix announces itself on its first run; that run is this one.
env -u DISPLAY wineboot --init >/dev/null 2>&1

# same ARGS...: runs the command in both directories and compares all it says.
same() {
  local status_linux=0 status_windows=0
  (cd "$work/linux" && "$linux_cli" "$@") >"$work/linux.out" 2>"$work/linux.err" ||
    status_linux=$?
  (cd "$work/windows" && env -u DISPLAY wine "$windows_cli" "$@") >"$work/windows.out" \
    2>"$work/windows.err" || status_windows=$?
  [ $status_linux = $status_windows ] ||
    fail "$* exited $status_linux on Linux, $status_windows on Windows: $(cat "$work/windows.err")"
  cmp -s "$work/linux.out" "$work/windows.out" ||
    fail "$* printed differently: $(diff "$work/linux.out" "$work/windows.out" | head -5)"
  cmp -s "$work/linux.err" "$work/windows.err" ||
    fail "$* said differently: $(diff "$work/linux.err" "$work/windows.err" | head -5)"
}

for version in 2 4 5 6 7 9 10; do
  archive=v$version.sga
  "$make_sample" --version "$version" "$work/linux/$archive" >/dev/null
  cp "$work/linux/$archive" "$work/windows/$archive"

  same info "$archive"
  same list "$archive"
  same list -l "$archive"
  same find "$archive" a
  same find "$archive" '*.txt'
  same find "$archive" nothing-is-called-this
  same test "$archive"
  while IFS= read -r path; do
    same cat "$archive" "$path"
  done < <(cd "$work/linux" && "$linux_cli" list "$archive")
  same extract -j 2 "$archive" -o "out$version"
  diff -r "$work/linux/out$version" "$work/windows/out$version" >/dev/null ||
    fail "extract wrote different trees for version $version"
  same extract "$archive" -o "out$version" # over what is there
  same cat "$archive" "no/such/file"
done

"$make_names" "$work/linux/names.sga"
cp "$work/linux/names.sga" "$work/windows/names.sga"
# list names files as extraction writes them, so the unsafe ones differ by design.
same list -l names.sga Names/readable
same find names.sga $'\xC3\xBC' # ü, found in Übersicht ignoring case
same extract names.sga Names/readable -o readable
diff -r "$work/linux/readable" "$work/windows/readable" >/dev/null ||
  fail "names in several scripts were written differently"
(cd "$work/windows" && env -u DISPLAY wine "$windows_cli" extract names.sga -o unsafe) ||
  fail "extracting names Windows cannot hold failed"
written=$(cd "$work/windows/unsafe/Names/unsafe" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' '|')
expected='./Folder|./Folder/one.txt|./Same.txt|./_CON|./_nul.txt|./a_b.txt|./folder (2)|'
expected+='./folder (2)/two.txt|./same (2).txt|./space_|./trail_|./what_.txt|'
[ "$written" = "$expected" ] || fail "names Windows cannot hold were written as $written"
outside=$(cd "$work/windows" && find . -mindepth 1 -maxdepth 1 | LC_ALL=C sort | tr '\n' ' ')
[ "$outside" = "./names.sga ./out10 ./out2 ./out4 ./out5 ./out6 ./out7 ./out9 ./readable ./unsafe ./v10.sga ./v2.sga ./v4.sga ./v5.sga ./v6.sga ./v7.sga ./v9.sga " ] ||
  fail "something was written beside the destinations: $outside"
echo "the Windows tool says and writes what the Linux one does, on every version and in any script"

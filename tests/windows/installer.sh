#!/usr/bin/env bash
# The Windows installer under Wine, silently and without a display: it puts the programs, the
# texts, the Start menu entry, the .sga association and the Add or Remove Programs entry in place,
# and its uninstaller removes all of it again. A second round checks that an association another
# program took over meanwhile, and a file the user left in the folder, survive the uninstaller.
#
#   bash tests/windows/installer.sh SETUP_EXE WORK_DIR
set -euo pipefail
setup=$(realpath "$1") work=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wineboot --init >/dev/null 2>&1 || true
wineserver -w

folder="$WINEPREFIX/drive_c/Program Files/Brannox's Tarnwick"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Brannox's Tarnwick.lnk"
classes='HKLM\Software\Classes'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\BrannoxTarnwick'
files=(tarnwick.exe tarnwick-cli.exe tarnwick-decode.exe README.txt LICENSE.txt uninstall.exe)

# value KEY NAME: the data of a value in the 64-bit registry, empty when there is none; NAME
# empty for the key's default value.
value() {
  local out
  if [ -z "$2" ]; then
    out=$(wine reg query "$1" /ve /reg:64 2>/dev/null) || return 0
  else
    out=$(wine reg query "$1" /v "$2" /reg:64 2>/dev/null) || return 0
  fi
  printf '%s\n' "$out" | tr -d '\r' | sed -n 's/^    .*    REG_[A-Z_]*    //p'
}
has_key() { wine reg query "$1" /reg:64 >/dev/null 2>&1; }

# The uninstaller copies itself away and returns at once; wineserver -w waits for the copy.
install() { wine "$setup" /S && wineserver -w; }
remove() { wine "$folder/uninstall.exe" /S && wineserver -w; }

install || fail "the installer failed"
for f in "${files[@]}"; do
  [ -s "$folder/$f" ] || fail "$f is not installed"
done
[ -f "$shortcut" ] || fail "no Start menu entry"
[ "$(value "$classes\\.sga" "")" = BrannoxTarnwick.sga ] || fail ".sga is not associated"
command=$(value "$classes\\BrannoxTarnwick.sga\\shell\\open\\command" "")
[ "$command" = '"C:\Program Files\Brannox'\''s Tarnwick\tarnwick.exe" "%1"' ] ||
  fail "the open command is: $command"
[ "$(value "$classes\\BrannoxTarnwick.sga\\DefaultIcon" "")" = \
  "C:\\Program Files\\Brannox's Tarnwick\\tarnwick.exe,0" ] || fail "the icon is not the program's"
[ "$(value "$uninstall_key" DisplayName)" = "Brannox's Tarnwick" ] || fail "no Add or Remove Programs entry"
[ "$(value "$uninstall_key" UninstallString)" = \
  '"C:\Program Files\Brannox'\''s Tarnwick\uninstall.exe"' ] || fail "the uninstall command is wrong"

remove || fail "the uninstaller failed"
[ ! -e "$folder" ] || fail "the folder is left: $(ls "$folder")"
[ ! -e "$shortcut" ] || fail "the Start menu entry is left"
! has_key "$classes\\BrannoxTarnwick.sga" || fail "the ProgID is left"
! has_key "$classes\\.sga" || fail "the .sga key is left"
! has_key "$uninstall_key" || fail "the Add or Remove Programs entry is left"

# Another program takes the extension after the install; the user keeps a file in the folder.
install || fail "the second install failed"
has_key "$classes\\BrannoxTarnwick.sga" || fail "the ProgID is missing after the second install"
wine reg add "$classes\\.sga" /ve /d Other.Archive /f /reg:64 >/dev/null 2>&1
echo notes >"$folder/notes.txt"
remove || fail "the second uninstall failed"
[ "$(value "$classes\\.sga" "")" = Other.Archive ] || fail "another program's association was removed"
[ -f "$folder/notes.txt" ] || fail "the user's file was removed"
[ ! -e "$folder/tarnwick.exe" ] || fail "tarnwick.exe is left"
! has_key "$classes\\BrannoxTarnwick.sga" || fail "the ProgID is left after the second round"
echo "installed and removed cleanly"

#!/usr/bin/env bash
# Validates the installed menu entry and checks it starts an installed program with an installed icon.
# Usage: desktop_entry.sh ROOT APP_ID
set -euo pipefail
. "$(dirname "$0")/check.sh"
root=$1 app_id=$2
usr=$root/usr
desktop=$usr/share/applications/$app_id.desktop
expect_file "$desktop"

# Warnings count as failures too: menus skip or misfile entries that only warn.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"

[ "$(desktop_value "$desktop" Name)" = "Brannox's Tarnwick" ] || fail "Name is not the program title"
[ "$(desktop_value "$desktop" Type)" = Application ] || fail "Type is not Application"

exec_line=$(desktop_value "$desktop" Exec)
case $exec_line in
  *%*) fail "Exec passes a file argument the program does not take: $exec_line" ;;
esac
program=${exec_line%% *}
expect_file "$usr/bin/$program"
try_exec=$(desktop_value "$desktop" TryExec)
[ -z "$try_exec" ] || expect_file "$usr/bin/$try_exec"

icon=$(desktop_value "$desktop" Icon)
expect_file "$usr/share/icons/hicolor/scalable/apps/$icon.svg"

categories=$(desktop_value "$desktop" Categories)
case ";$categories" in
  *";Archiving;"*) ;;
  *) fail "no archive-viewer category in: $categories" ;;
esac
echo "menu entry valid: $desktop"

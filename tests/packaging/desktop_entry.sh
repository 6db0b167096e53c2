#!/usr/bin/env bash
# Validates the installed menu entry, checks it starts an installed program with an installed icon,
# and that file managers offer it for SGA archives.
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
# One file argument (the program opens one archive), and nothing else the launcher expands.
codes=$(grep -o '%.' <<<"$exec_line" | tr -d '\n')
[ "$codes" = %f ] || [ "$codes" = %u ] || fail "Exec does not pass one file: $exec_line"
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
# Declared for SGA archives, a type that the installed MIME data defines, so that file managers
# offer the program for them: ask GLib which applications the desktop database lists for it.
sga=application/x-sga-archive
case ";$(desktop_value "$desktop" MimeType)" in
  *";$sga;"*) ;;
  *) fail "MimeType does not declare $sga" ;;
esac
grep -q "type=\"$sga\"" "$usr/share/mime/packages/tarnwick.xml" || fail "$sga is not defined"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/share"
cp -r "$usr/share/applications" "$usr/share/mime" "$work/share/"
update-mime-database "$work/share/mime" >/dev/null 2>&1 || fail "update-mime-database failed"
update-desktop-database "$work/share/applications" || fail "update-desktop-database failed"
grep -q "^$sga=.*$app_id.desktop" "$work/share/applications/mimeinfo.cache" ||
  fail "the desktop database does not list $app_id for $sga"
# GLib passes over an entry whose TryExec program is not on the PATH.
registered=$(PATH="$usr/bin:$PATH" XDG_DATA_HOME="$work/none" XDG_DATA_DIRS="$work/share" \
             gio mime "$sga")
grep -A1 -x 'Registered applications:' <<<"$registered" | grep -q "$app_id.desktop" ||
  fail "GLib offers no $app_id for $sga: $registered"
echo "menu entry valid: $desktop"

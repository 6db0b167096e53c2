#!/usr/bin/env bash
# Builds a MIME database from the installed entry alone and checks which files it calls SGA archives.
# Usage: mime.sh ROOT WORK_DIR
set -euo pipefail
. "$(dirname "$0")/check.sh"
root=$1 work=$2
sga=application/x-sga-archive

rm -rf "$work"
mkdir -p "$work/data/mime/packages" "$work/files"
expect_file "$root/usr/share/mime/packages/tarnwick.xml"
cp "$root/usr/share/mime/packages/tarnwick.xml" "$work/data/mime/packages/"
update-mime-database "$work/data/mime" >/dev/null 2>&1 ||
  fail "update-mime-database rejects the entry: $(update-mime-database -V "$work/data/mime" 2>&1)"

# name | content (printf format) | expected type ('!' before it: anything but that type)
cases=(
  'v2.sga|_ARCHIVE\002\000\001\377\376|'$sga
  'UPPER.SGA|_ARCHIVE\011\000\001\377\376|'$sga
  'no_extension|_ARCHIVE\005\000\001\377\376|'$sga
  'renamed.dat|_ARCHIVE\007\000\001\377\376|'$sga
  'damaged.sga|\377\376\001\002\003|'$sga
  'lookalike.bin|ARCHIVE_\002\000\001\377\376|!'$sga
  'late_magic.bin|\000_ARCHIVE\002\000\377\376|!'$sga
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name content expected <<<"$entry"
  # shellcheck disable=SC2059
  printf "$content" >"$work/files/$name"
  type=$(XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/data" \
         gio info -a standard::content-type "$work/files/$name" |
         sed -n 's/^ *standard::content-type: //p')
  if [ "${expected:0:1}" = '!' ]; then
    [ "$type" != "${expected:1}" ] || fail "$name is taken for $type"
  else
    [ "$type" = "$expected" ] || fail "$name is $type, expected $expected"
  fi
done
echo "MIME entry recognises SGA archives"

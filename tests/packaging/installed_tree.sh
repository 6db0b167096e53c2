#!/usr/bin/env bash
# Installs the build into a throw-away root under /usr and checks that every file lands in place.
# Usage: installed_tree.sh CMAKE BUILD_DIR ROOT APP_ID PROGRAM...
set -euo pipefail
. "$(dirname "$0")/check.sh"
cmake=$1 build=$2 root=$3 app_id=$4
shift 4
programs=("$@")

rm -rf "$root"
DESTDIR="$root" "$cmake" --install "$build" --prefix /usr >/dev/null
usr=$root/usr

# Nothing may land beside the prefix.
stray=$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$stray" ] || fail "installed outside the prefix: $stray"

has_gui=0
for program in "${programs[@]}"; do
  expect_file "$usr/bin/$program"
  [ -x "$usr/bin/$program" ] || fail "not executable: $usr/bin/$program"
  [ "$program" = tarnwick ] && has_gui=1
done

expect_file "$usr/share/mime/packages/tarnwick.xml"
copyright=$usr/share/doc/tarnwick/copyright
expect_file "$copyright"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat (MIT) licence"

if [ $has_gui -eq 1 ]; then
  # The image decoder process, where the window program looks for it.
  decoder=$usr/libexec/tarnwick/tarnwick-decode
  expect_file "$decoder"
  [ -x "$decoder" ] || fail "not executable: $decoder"
  expect_file "$usr/share/applications/$app_id.desktop"
  expect_file "$usr/share/metainfo/$app_id.metainfo.xml"
  svg=$usr/share/icons/hicolor/scalable/apps/$app_id.svg
  expect_file "$svg"
  [ "$(xmllint --xpath 'local-name(/*)' "$svg")" = svg ] || fail "not an SVG image: $svg"

  # Each PNG must really have the size of the hicolor directory it sits in.
  for size in 16 32 48 64 128 256; do
    png=$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    expect_file "$png"
    [ "$(head -c 4 "$png" | tail -c 3)" = PNG ] || fail "not a PNG image: $png"
    read -r -a b <<<"$(od -An -tu1 -j16 -N8 "$png")"
    width=$(( (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3] ))
    height=$(( (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7] ))
    [ "$width" -eq "$size" ] && [ "$height" -eq "$size" ] ||
      fail "$png is ${width}x${height}, expected ${size}x${size}"
  done
fi
echo "installed tree in place under $root"

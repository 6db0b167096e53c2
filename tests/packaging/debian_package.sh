#!/usr/bin/env bash
# Builds the .deb with CPack and checks its control data (computed dependencies) and file list.
# Usage: debian_package.sh CPACK BUILD_DIR WORK_DIR VERSION APP_ID PROGRAM...
set -euo pipefail
. "$(dirname "$0")/check.sh"
cpack=$1 build=$2 work=$3 version=$4 app_id=$5
shift 5
programs=("$@")

rm -rf "$work"
mkdir -p "$work"
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $work"
deb=${debs[0]}

control() {
  dpkg-deb -f "$deb" "$1"
}
[ "$(control Package)" = tarnwick ] || fail "package name: $(control Package)"
[ "$(control Version)" = "$version" ] || fail "version: $(control Version)"
[ "$(control Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture: $(control Architecture)"
[[ "$(control Maintainer)" =~ ^[^\<]+\ \<[^\>]+@[^\>]+\>$ ]] || fail "maintainer: $(control Maintainer)"
[ "$(control Description | wc -l)" -gt 1 ] || fail "no extended description"

depends=$(control Depends)
[[ "$depends" == *libc6* ]] || fail "Depends not computed from the programs: '$depends'"
has_gui=0
for program in "${programs[@]}"; do
  [ "$program" = tarnwick ] && has_gui=1
done
if [ $has_gui -eq 1 ]; then
  [[ "$depends" == *libwx* ]] || fail "Depends lacks wxWidgets: '$depends'"
  # The image decoder process's libraries.
  for library in libpng libjpeg libgif libtiff; do
    [[ "$depends" == *$library* ]] || fail "Depends lacks $library: '$depends'"
  done
fi

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
outside=$(grep -v -e '^\./$' -e '^\./usr/' <<<"$listing" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

expected=(./usr/share/mime/packages/tarnwick.xml ./usr/share/doc/tarnwick/copyright)
for program in "${programs[@]}"; do
  expected+=("./usr/bin/$program")
done
if [ $has_gui -eq 1 ]; then
  expected+=(
    ./usr/libexec/tarnwick/tarnwick-decode
    "./usr/share/applications/$app_id.desktop"
    "./usr/share/metainfo/$app_id.metainfo.xml"
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  )
  for size in 16 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
  done
fi
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$listing" || fail "$path not in the package"
done
echo "package $deb: Depends: $depends"

#!/usr/bin/env bash
# Cross-builds small programs against a prefix from deps.sh with the project's toolchain file,
# runs them under wine and checks that they import only DLLs that come with Windows.
#
#   scripts/windows/check-deps.sh [PREFIX]
#
# PREFIX defaults to $TARNWICK_WINDOWS_PREFIX. The image libraries and wxWidgets are checked
# when the prefix has them.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
prefix=${1:-${TARNWICK_WINDOWS_PREFIX:-}}
if [ -z "$prefix" ] || [ ! -d "$prefix" ]; then
  echo "usage: $0 PREFIX (the path scripts/windows/deps.sh printed)" >&2
  exit 2
fi
host=x86_64-w64-mingw32

build=$(mktemp -d /tmp/tarnwick-check-deps.XXXXXX)
trap '[ -n "${TARNWICK_KEEP_CHECK:-}" ] || rm -rf "$build"' EXIT
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-/tmp/tarnwick-check-deps-wine}

cmake -S "$here/check-deps" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" -DTARNWICK_WINDOWS_PREFIX="$prefix" \
  > "$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j 2 > "$build/build.log" 2>&1 || { tail -60 "$build/build.log" >&2; exit 1; }

# Wine's own DLLs stand for the ones Windows brings.
wine_dlls=
for d in /usr/lib/*/wine/x86_64-windows /usr/lib/wine/x86_64-windows; do
  [ -d "$d" ] && { wine_dlls=$d; break; }
done
[ -n "$wine_dlls" ] || { echo "wine's DLL directory not found" >&2; exit 1; }

status=0
for exe in "$build"/*.exe; do
  name=$(basename "$exe")
  foreign=()
  while read -r dll; do
    [ -e "$wine_dlls/${dll,,}" ] || foreign+=("$dll")
  done < <($host-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  if [ ${#foreign[@]} -gt 0 ]; then
    echo "FAIL $name imports DLLs that Windows does not have: ${foreign[*]}" >&2
    status=1
  fi
  # A window program needs a display; the others run as they are.
  run=(wine "$exe")
  if [[ $name == *wx* ]] && [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a wine "$exe")
  fi
  if "${run[@]}" > "$build/$name.log" 2>&1; then
    echo "ok   $name" >&2
  else
    cat "$build/$name.log" >&2
    echo "FAIL $name did not run under wine" >&2
    status=1
  fi
done
exit $status

#!/usr/bin/env bash
# Builds the Windows x64 command-line tool on this Debian machine with mingw-w64, runs the test
# suites that need no toolkit under Wine, and packs dist/tarnwick-VERSION-windows-x64.zip.
#
#   bash scripts/build-windows.sh [--no-tests]
#
# The cross-built libraries come from scripts/windows/deps.sh and are cached outside the clone
# (see there); the build itself goes to build-windows/. Tests: the toolkit-free suites built for
# Windows, and the command-line tool against the Linux one on archives of every version.
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=yes
for arg in "$@"; do
  case $arg in
    --no-tests) run_tests=no ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh
packages=(zip)
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$p"
  fi
done

prefix=$(bash scripts/windows/deps.sh --no-window | tail -n 1)
cmake -S . -B build-windows/target -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTARNWICK_WINDOWS_PREFIX="$prefix" \
  -DTARNWICK_GUI=OFF >/dev/null
cmake --build build-windows/target -j "$(nproc)"

if [ $run_tests = yes ]; then
  # One private Wine prefix per build tree; Wine is told nothing of a display.
  export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all
  env -u DISPLAY wineboot --init >/dev/null 2>&1 || true
  env -u DISPLAY ctest --test-dir build-windows/target --output-on-failure --timeout 600 -j "$(nproc)"
  # The same commands on Linux, to compare with.
  cmake -S . -B build-windows/host -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_GUI=OFF >/dev/null
  cmake --build build-windows/host -j "$(nproc)" \
    --target tarnwick-cli tarnwick_make_sample tarnwick_make_names_archive
  bash tests/windows/cli_parity.sh build-windows/host/cli/tarnwick-cli \
    build-windows/target/cli/tarnwick-cli.exe build-windows/host/tools/tarnwick_make_sample \
    build-windows/host/tools/tarnwick_make_names_archive build-windows/parity
fi

# Only what comes with Windows may be imported.
imported=$(x86_64-w64-mingw32-objdump -p build-windows/target/cli/tarnwick-cli.exe |
  sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
for dll in $imported; do
  case $dll in
    kernel32.dll | msvcrt.dll | ntdll.dll | shell32.dll | user32.dll | advapi32.dll) ;;
    *) echo "tarnwick-cli.exe imports $dll, which Windows does not bring" >&2; exit 1 ;;
  esac
done

version=$(sed -n 's/^project(tarnwick VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=tarnwick-$version-windows-x64
stage=build-windows/stage/$name
rm -rf "$stage"
mkdir -p "$stage" dist
cp build-windows/target/cli/tarnwick-cli.exe "$stage/"
# Windows readers open text files that end lines in CR LF.
sed 's/$/\r/' README.md >"$stage/README.txt"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
rm -f "dist/$name.zip"
(cd build-windows/stage && zip -q -r "../../dist/$name.zip" "$name")
echo "dist/$name.zip"

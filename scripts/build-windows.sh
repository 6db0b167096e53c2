#!/usr/bin/env bash
# Builds the Windows x64 programs on this Debian machine with mingw-w64, runs their tests under
# Wine, and packs dist/tarnwick-VERSION-windows-x64.zip and, with the window program, the
# installer dist/tarnwick-VERSION-windows-x64-setup.exe.
#
#   bash scripts/build-windows.sh [--window] [--no-tests]
#
# Without --window only the command-line tool is built. With it, the window program and the
# image decoder it starts are built against a static wxMSW, join the zip, and go into the
# installer. The cross-built libraries come from scripts/windows/deps.sh and are cached outside
# the clone (see there); the build itself goes to build-windows/. Tests: the suites built for
# Windows, the command-line tool against the Linux one on archives of every version and, with
# --window, a file extracted in the window on a virtual display and the installer put in and
# taken out again.
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=yes
window=no
for arg in "$@"; do
  case $arg in
    --no-tests) run_tests=no ;;
    --window) window=yes ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh
packages=(zip)
if [ $window = yes ]; then
  # The installer, and the window's test on a virtual display.
  packages+=(nsis xvfb xauth xdotool imagemagick)
fi
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$p"
  fi
done

if [ $window = yes ]; then
  prefix=$(bash scripts/windows/deps.sh | tail -n 1)
  toolkit=(-DTARNWICK_GUI=ON "-DwxWidgets_CONFIG_EXECUTABLE=$prefix/bin/wx-config")
else
  prefix=$(bash scripts/windows/deps.sh --no-window | tail -n 1)
  toolkit=(-DTARNWICK_GUI=OFF)
fi
cmake -S . -B build-windows/target -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTARNWICK_WINDOWS_PREFIX="$prefix" \
  "${toolkit[@]}" >/dev/null
cmake --build build-windows/target -j "$(nproc)"

if [ $run_tests = yes ]; then
  # One private Wine prefix per build tree; Wine is told nothing of a display.
  export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all
  env -u DISPLAY wineboot --init >/dev/null 2>&1 || true
  # Without a display: the window is tried on one below, by window_extract.sh.
  env -u DISPLAY ctest --test-dir build-windows/target --output-on-failure --timeout 600 \
    -j "$(nproc)" -LE gui
  # The same commands on Linux, to compare with.
  cmake -S . -B build-windows/host -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_GUI=OFF >/dev/null
  cmake --build build-windows/host -j "$(nproc)" \
    --target tarnwick-cli tarnwick_make_sample tarnwick_make_names_archive
  bash tests/windows/cli_parity.sh build-windows/host/cli/tarnwick-cli \
    build-windows/target/cli/tarnwick-cli.exe build-windows/host/tools/tarnwick_make_sample \
    build-windows/host/tools/tarnwick_make_names_archive build-windows/parity
  if [ $window = yes ]; then
    window_test=(bash tests/windows/window_extract.sh build-windows/target/app/tarnwick.exe
      build-windows/target/cli/tarnwick-cli.exe samples/sample.sga build-windows/window)
    if [ -n "${DISPLAY:-}" ]; then
      "${window_test[@]}"
    else
      xvfb-run -a -s '-screen 0 1600x1200x24 -noreset' "${window_test[@]}"
    fi
  fi
fi

# The programs that are shipped, and a check that each imports only DLLs Windows comes with.
programs=(build-windows/target/cli/tarnwick-cli.exe)
if [ $window = yes ]; then
  programs+=(build-windows/target/app/tarnwick.exe build-windows/target/app/tarnwick-decode.exe)
fi
for program in "${programs[@]}"; do
  imported=$(x86_64-w64-mingw32-objdump -p "$program" |
    sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
  for dll in $imported; do
    case ${dll%.dll} in
      kernel32 | ntdll | msvcrt | advapi32 | user32 | gdi32 | shell32 | shlwapi | comctl32 | \
        comdlg32 | ole32 | oleaut32 | winspool.drv | version | uxtheme | oleacc | bcrypt | \
        rpcrt4 | ws2_32 | wsock32 | imm32 | winmm | dwmapi | msimg32 | gdiplus | usp10 | winhttp) ;;
      *) echo "$(basename "$program") imports $dll, which Windows does not bring" >&2; exit 1 ;;
    esac
  done
done

version=$(sed -n 's/^project(tarnwick VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=tarnwick-$version-windows-x64
stage=build-windows/stage/$name
rm -rf "$stage"
mkdir -p "$stage" dist
cp "${programs[@]}" "$stage/"
# Windows readers open text files that end lines in CR LF.
sed 's/$/\r/' README.md >"$stage/README.txt"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
rm -f "dist/$name.zip"
(cd build-windows/stage && zip -q -r "../../dist/$name.zip" "$name")
echo "dist/$name.zip"

if [ $window = yes ]; then
  setup=dist/$name-setup.exe
  makensis -V2 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DOUTFILE="$PWD/$setup" \
    -DICON="$PWD/build-windows/target/app/tarnwick.ico" packaging/windows/tarnwick.nsi >&2
  if [ $run_tests = yes ]; then
    bash tests/windows/installer.sh "$setup" build-windows/installer
  fi
  echo "$setup"
fi

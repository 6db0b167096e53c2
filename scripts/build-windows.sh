#!/usr/bin/env bash
# Builds the Windows x64 programs on this Debian machine with mingw-w64, runs their tests under
# Wine, and packs dist/tarnwick-VERSION-windows-x64.zip and, with the window program, the
# installer dist/tarnwick-VERSION-windows-x64-setup.exe.
#
#   bash scripts/build-windows.sh [--window] [--no-tests]
#
# TARNWICK_JOBS sets how many compile jobs run (default: one per core), TARNWICK_TEST_JOBS how
# many Wine test programs (default: twice that); TARNWICK_HOST_BUILD names a Linux build tree
# to take the Linux tool from (default: one made in build-windows/host).
#
# Without --window only the command-line tool is built. With it, the window program and the
# image decoder it starts are built against a static wxMSW, join the zip, and go into the
# installer. The cross-built libraries come from scripts/windows/deps.sh and are cached outside
# the clone (see there); the build itself goes to build-windows/. Tests: the suites built for
# Windows, the command-line tool against the Linux one on archives of every version and, with
# --window, a file extracted in the window on a virtual display, a file found by name in a
# folder of archives and extracted at 144 dots per inch, and the installer put in and taken out
# again.
set -euo pipefail
cd "$(dirname "$0")/.."

# Wine as packaged here starts programs without a preloader, so with the address space laid out
# at random a start now and then finds the fixed address of Windows' shared user data taken and
# ends with status 1 before the program runs ("failed to map the shared user data"): about one
# start in 4,000 with a dozen side by side, a few a run of these tests. The layout is fixed for
# this script and everything it starts.
if [ "${TARNWICK_FIXED_LAYOUT:-}" != 1 ]; then
  TARNWICK_FIXED_LAYOUT=1 exec setarch "$(uname -m)" --addr-no-randomize bash "$0" "$@"
fi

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
jobs=${TARNWICK_JOBS:-$(nproc)}
if [ $run_tests = yes ]; then
  # One private Wine prefix per build tree, made before anything runs in it; Wine is told
  # nothing of a display.
  # Test programs started side by side in a prefix still being made would each try to make it.
  mkdir -p build-windows
  export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all
  if ! env -u DISPLAY wineboot --init >build-windows/wineboot.log 2>&1; then
    cat build-windows/wineboot.log >&2
    echo "Wine could not make its prefix $WINEPREFIX" >&2
    exit 1
  fi
  env -u DISPLAY wineserver -w
fi
cmake -S . -B build-windows/target -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTARNWICK_WINDOWS_PREFIX="$prefix" \
  "${toolkit[@]}" >/dev/null
cmake --build build-windows/target -j "$jobs"

if [ $run_tests = yes ]; then
  # Without a display: the window is tried on one below. Wine programs wait on each other more
  # than on the processor, so twice as many run as there are cores.
  env -u DISPLAY ctest --test-dir build-windows/target --output-on-failure --timeout 600 \
    -j "${TARNWICK_TEST_JOBS:-$((2 * jobs))}" -LE gui
  # The same commands on Linux, to compare with, and the tools that make test archives: from
  # the Linux build tree TARNWICK_HOST_BUILD names, or from one of its own.
  host=${TARNWICK_HOST_BUILD:-build-windows/host}
  if [ -z "${TARNWICK_HOST_BUILD:-}" ]; then
    cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_GUI=OFF >/dev/null
  fi
  cmake --build "$host" -j "$jobs" \
    --target tarnwick-cli tarnwick_make_sample tarnwick_make_names_archive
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

if [ $window = yes ]; then
  setup=dist/$name-setup.exe
  makensis -V2 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DOUTFILE="$PWD/$setup" \
    -DICON="$PWD/build-windows/target/app/tarnwick.ico" packaging/windows/tarnwick.nsi >&2
fi

if [ $run_tests = yes ]; then
  # The checks of the programs as shipped, side by side: each has its own Wine prefix, and the
  # window tests share one display, one after the other. Their reports follow once all have ended.
  checks=build-windows/checks
  rm -rf "$checks" && mkdir -p "$checks"
  check() {
    local name=$1
    shift
    echo "$name: $*" >"$checks/$name.log"
    (
      status=0
      "$@" >>"$checks/$name.log" 2>&1 || status=$?
      echo $status >"$checks/$name.status"
    ) &
  }
  check cli_parity bash tests/windows/cli_parity.sh "$host/cli/tarnwick-cli" \
    build-windows/target/cli/tarnwick-cli.exe "$host/tools/tarnwick_make_sample" \
    "$host/tools/tarnwick_make_names_archive" build-windows/parity
  if [ $window = yes ]; then
    check installer bash tests/windows/installer.sh "$setup" build-windows/installer
    "$host/tools/tarnwick_make_names_archive" build-windows/names.sga
    # The Find test runs at 144 dots per inch, so that its screenshots show the main window and
    # the extract dialog enlarged.
    window_tests=(sh -c 'bash tests/windows/window_extract.sh "$@" samples/sample.sga \
        build-windows/window && TARNWICK_WINE_DPI=144 bash tests/windows/window_find.sh "$@" \
        samples/sample.sga build-windows/names.sga one.txt build-windows/window-find' window_tests
      build-windows/target/app/tarnwick.exe build-windows/target/cli/tarnwick-cli.exe)
    if [ -n "${DISPLAY:-}" ]; then
      check window "${window_tests[@]}"
    else
      check window xvfb-run -a -s '-screen 0 1600x1200x24 -noreset' "${window_tests[@]}"
    fi
  fi
  wait
  failed=()
  for log in "$checks"/*.log; do
    cat "$log" >&2
    [ "$(cat "${log%.log}.status" 2>/dev/null)" = 0 ] || failed+=("$(basename "$log" .log)")
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]}" >&2
    exit 1
  fi
fi
echo "dist/$name.zip"
[ $window = no ] || echo "$setup"

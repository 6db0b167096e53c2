#!/bin/sh
# Cross-compiles the Windows writing layer's test program and runs it under Wine, in a private
# prefix, until the Windows build has a test runner of its own. Usage: build_and_run.sh [OUTDIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-/tmp/tarnwick-windows-test}
mkdir -p "$out"
x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -I"$root" -static \
  -o "$out/output_directory_windows_test.exe" \
  "$here/output_directory_windows_test.cpp" \
  "$root/extract/output_directory_windows.cpp" "$root/extract/relative_names_windows.cpp" \
  "$root/extract/native_path_windows.cpp" "$root/extract/descriptor_write_windows.cpp" \
  "$root/extract/disk_output.cpp" "$root/extract/disk_output_windows.cpp" \
  "$root/extract/signal_cleanup_windows.cpp" "$root/extract/staged_file.cpp" \
  "$root/extract/unnamed_file.cpp" "$root/io/file.cpp" "$root/io/memory_file.cpp" \
  -lntdll
WINEPREFIX=${WINEPREFIX:-$out/prefix} WINEDEBUG=-all wine "$out/output_directory_windows_test.exe"

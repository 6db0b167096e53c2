#!/usr/bin/env bash
# The Windows window program under Wine on a virtual display: it opens the archive given as its
# argument, a file is extracted by keyboard alone (the file list, its last row, a file, Enter, Enter on
# the extract dialog), and the written bytes are compared with what tarnwick-cli.exe's cat gives
# for the same archive path. Screenshots of each step are left in WORK_DIR.
#
#   xvfb-run -a -s '-screen 0 1600x1200x24 -noreset' \
#     bash tests/windows/window_extract.sh TARNWICK_EXE TARNWICK_CLI_EXE ARCHIVE WORK_DIR
set -euo pipefail
program=$(realpath "$1") cli=$(realpath "$2") archive=$(realpath "$3") work=$4
source "$(dirname "$0")/window_session.sh"

# A name outside ASCII on the way to the archive: it must reach the window as it is.
mkdir -p "$work/Spiele €"
cp "$archive" "$work/Spiele €/sample.sga"

start "$work/Spiele €/sample.sga"
main=$(window "sample\.sga")
sleep 2
shot 1-opened

# The tree has the focus after opening; Tab moves to the file list, End selects its last row (the
# list shows its sub-directories first, then the files: here the one file),
# Enter extracts it.
keys "$main" Tab End Return
extract_with_dialog "$work/Spiele €/sample.sga" 2
echo "extracted $extracted, $(stat -c %s "$extracted_file") bytes, as in the archive"

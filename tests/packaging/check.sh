# Helpers shared by the packaging checks (sourced, not run).

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

expect_file() {
  [ -f "$1" ] || fail "missing: $1"
}

# Value of KEY in the [Desktop Entry] group of a desktop file.
desktop_value() {
  sed -n "s/^$2=//p" "$1" | head -n 1
}

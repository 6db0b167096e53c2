# with_display COMMAND...: runs COMMAND on the current display, or on a virtual one when there is
# none. Sourced by the test and benchmark scripts.
with_display() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    # -noreset: the server would otherwise start over each time its last client leaves, and
    # drop a program that connects at that moment ("without a display connection").
    xvfb-run -a -s '-screen 0 1600x1200x24 -noreset' "$@"
  fi
}

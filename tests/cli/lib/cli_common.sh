# Shared by the command-line checks: a scratch folder removed on exit, a pass/fail counter,
# and a virtual X display for the windowed runs. Source it after setting `build` and
# `source_dir`; end the check with `cli_finish`.
work=$(mktemp -d)
xvfb_pid=""
cli_cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cli_cleanup EXIT
passes=0
failures=0
# Values of several lines are shown with their later lines indented under the first.
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
    passes=$((passes + 1))
  else
    echo "FAILED: $1"
    echo "  expected: $2" | sed '2,$s/^/            /'
    echo "  got:      $3" | sed '2,$s/^/            /'
    failures=$((failures + 1))
  fi
}
cli_finish() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}

# Starts a virtual X server and sets `display` to its name; fails the check when none starts.
# Xvfb picks a free display itself and writes its number once it accepts connections, so a
# loaded machine or a stale socket of an earlier server cannot make the run start too early.
# Without -noreset the server resets when its last client leaves and refuses connections
# meanwhile, and the video start-up opens and closes a first connection just before the real one.
start_virtual_display() {
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3> "$work/display" \
    > /dev/null 2>&1 &
  xvfb_pid=$!
  display=""
  for _ in $(seq 1 300); do
    number=$(tr -d '[:space:]' < "$work/display")
    if [ -n "$number" ]; then display=":$number"; break; fi
    kill -0 "$xvfb_pid" 2> /dev/null || break
    sleep 0.1
  done
  if [ -z "$display" ]; then
    xvfb_pid=""
    echo "FAILED: no virtual display could be started"
    exit 1
  fi
}

# The windowed part of a check needs Xvfb: without it the check ends here with the result
# of what it has checked so far.
need_virtual_display() {
  if ! command -v Xvfb > /dev/null; then
    echo "skipped: Xvfb is not installed"
    cli_finish
    exit
  fi
  start_virtual_display
}

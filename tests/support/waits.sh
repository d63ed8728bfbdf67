# The one wait of the shell tests: for a state, never for a time. Sourced by the test scripts.

# The default deadline, in seconds: generous, as the machine may be busy with other work; a wait ends as
# soon as its state holds.
wait_seconds=60

# wait_for SECONDS COMMAND [ARGUMENT...]: runs the command every 0.1 s until it succeeds (0), or fails (1)
# once SECONDS have passed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# The X display in $DISPLAY answers.
display_up() { xdpyinfo >/dev/null 2>&1; }

# The process has ended.
process_ended() { ! kill -0 "$1" 2>/dev/null; }

# window_named PATTERN: prints the id of the first window whose name matches; fails when there is none.
window_named() { xdotool search --name "$1" 2>/dev/null | head -1 | grep .; }

# wait_for_window PATTERN [PID]: waits for a window whose name matches and prints its id; fails when
# none opens, or as soon as the process PID (where given) has ended without one.
wait_for_window() {
  wait_for "$wait_seconds" window_or_end "$@"
  window_named "$1"
}
window_or_end() { window_named "$1" >/dev/null || { [ -n "${2:-}" ] && process_ended "$2"; }; }

#!/usr/bin/env bash
# Bad command-line text (--sweep, --osc, --osc-allow) ends the application before any window opens: a
# message on stderr that names the problem, and exit code 2.
set -u
app="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export DISPLAY=:199 HOME="$home"
failed=0

expect_refusal() {
  local mention="$1"; shift
  local message status
  message="$(timeout 30 "$app" "$@" 2>&1 >/dev/null)"
  status=$?
  [ "$status" -eq 2 ] || { echo "'$*': exit code $status, expected 2"; failed=1; }
  case "$message" in
    *"$mention"*) ;;
    *) echo "'$*': message '$message' does not mention '$mention'"; failed=1 ;;
  esac
}

expect_refusal '"1.2.3.300" is not an IPv4 address' --sweep 1.2.3.300
expect_refusal '"localhost" is not an IPv4 address' --sweep 127.0.0.1,localhost
expect_refusal 'must follow' --sweep
expect_refusal 'unknown argument "--frobnicate"' --frobnicate
expect_refusal '"70000" is not a port number' --osc 70000
expect_refusal '--osc-allow: needs --osc' --osc-allow 10.0.0.0/8
expect_refusal '"10.0.0.0/40" is not an IPv4 network' --osc 9000 --osc-allow 10.0.0.0/40
exit "$failed"

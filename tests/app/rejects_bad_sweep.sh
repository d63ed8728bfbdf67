#!/usr/bin/env bash
# Bad command-line text ends the application before any window opens: a message on stderr that names
# the problem, and exit code 2.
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
# The overlong form of "A", which the framework's own reading of the arguments would overflow on.
expect_refusal 'argument 2 is not UTF-8 text' --sweep "127.0.0.1$(printf '\xc1\x81%.0s' {1..20})"
exit "$failed"

#!/usr/bin/env bash
# The command line before any window opens: --help and --version answer on stdout with exit code 0;
# a bad value ends the application with a message on stderr that names the problem, and exit code 2.
# With a man page given (second argument), the help and the man page list the same options.
# (That other arguments are ignored is checked where a window can open: window/window_opens.sh.)
# $TARN_LAUNCHER, where set, starts the program (scripts/under-wine for the Windows build).
set -u
app="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export DISPLAY=:199 HOME="$home"
failed=0

# expect STATUS STREAM TEXT ARGS...: the exit status, and TEXT on stdout or stderr.
expect() {
  local status="$1" stream="$2" mention="$3"; shift 3
  local out err code
  out="$(timeout 60 ${TARN_LAUNCHER:-} "$app" "$@" 2>"$home/stderr")"
  code=$?
  err="$(cat "$home/stderr")"
  [ "$code" -eq "$status" ] || { echo "'$*': exit code $code, expected $status"; failed=1; }
  local text="$out"
  [ "$stream" = stderr ] && text="$err"
  case "$text" in
    *"$mention"*) ;;
    *) echo "'$*': $stream '$text' does not mention '$mention'"; failed=1 ;;
  esac
}

expect 0 stdout 'Usage: Tarn2260ZAR [OPTION]...' --help
expect 0 stdout '--scale PERCENT' --help
expect 0 stdout '--sweep ADDR[,ADDR...]' --sweep bad --help
expect 0 stdout 'Tarn 2260 ZAR 3.' --version
expect 2 stderr '"1.2.3.300" is not an IPv4 address' --sweep 1.2.3.300
expect 2 stderr '"localhost" is not an IPv4 address' --sweep 127.0.0.1,localhost
expect 2 stderr 'must follow' --sweep
expect 2 stderr '--sweep: "1.2.3.300"' some-file.txt --sweep 1.2.3.300
expect 2 stderr '"175" is not one of 100, 125, 150, 200' --scale 175
expect 2 stderr '"4294967396" is not one of 100, 125, 150, 200' --scale 4294967396
expect 2 stderr 'PERCENT must follow' --scale
expect 2 stderr '"70000" is not a port number' --osc 70000
expect 2 stderr '--osc-allow: needs --osc' --osc-allow 10.0.0.0/8
expect 2 stderr '"10.0.0.0/40" is not an IPv4 network' --osc 9000 --osc-allow 10.0.0.0/40
expect 0 stdout '--osc-allow CIDR[,CIDR...]' --help
# Every option the help lists (written from the options' table) is in the man page, with the same
# value name.
man="${2:-}"
if [ -n "$man" ]; then
  while read -r option value; do
    if [ -n "$value" ]; then want=".BI ${option//-/\\-} \" $value\""; else want=".B ${option//-/\\-}"; fi
    grep -qxF -- "$want" "$man" || { echo "$man lacks the line '$want' of $option"; failed=1; }
  done < <(timeout 60 ${TARN_LAUNCHER:-} "$app" --help | tr -d '\r' | sed -n 's/^  \(--[a-z-]*\)\( [^ ]*\)\{0,1\}.*$/\1\2/p')
fi
# The overlong form of "A", which the framework's own reading of the arguments would overflow on.
# (Windows programs get their arguments as UTF-16, which Wine makes from these bytes as it can; the
# check of Windows' text is a core test.)
[ -n "${TARN_LAUNCHER:-}" ] \
  || expect 2 stderr 'argument 2 is not UTF-8 text' --sweep "127.0.0.1$(printf '\xc1\x81%.0s' {1..20})"

exit "$failed"

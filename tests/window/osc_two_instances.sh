#!/usr/bin/env bash
# Two instances with the same --osc port, in real windows (run under on_xvfb.sh): the first listens;
# the second says on stderr that the port is taken and runs on without OSC. Exit 77 (skipped) where
# xdotool or ss is missing.
set -u
. "$(dirname "$0")/../support/waits.sh"
app="$1"
command -v xdotool >/dev/null && command -v ss >/dev/null || exit 77

work="$(mktemp -d)"
port=$((20000 + RANDOM % 20000))
cleanup() {
  kill ${first:-} ${second:-} 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work"

windows_open() { [ "$(xdotool search --name '^Tarn 2260 ZAR$' 2>/dev/null | wc -l)" -ge "$1" ]; }

"$app" --sweep 127.0.0.1 --osc "127.0.0.1:$port" >"$work/first.log" 2>&1 &
first=$!
wait_for "$wait_seconds" windows_open 1 || { echo "the first window did not open"; cat "$work/first.log"; exit 1; }
ss -uln | grep -q "127.0.0.1:$port " || { echo "the first instance does not listen on UDP $port"; exit 1; }

"$app" --sweep 127.0.0.1 --osc "127.0.0.1:$port" >"$work/second.log" 2>&1 &
second=$!
wait_for "$wait_seconds" windows_open 2 || { echo "the second window did not open"; cat "$work/second.log"; exit 1; }
grep -q "OSC: port $port on 127.0.0.1 is taken" "$work/second.log" || { echo "the second instance did not say so:"; cat "$work/second.log"; exit 1; }
kill -0 "$second" 2>/dev/null || { echo "the second instance ended"; exit 1; }
[ "$(ss -uln | grep -c "127.0.0.1:$port ")" = 1 ] || { echo "the port is shared"; exit 1; }
echo "second instance: $(cat "$work/second.log")"

#!/usr/bin/env bash
# Start to window shown for the Windows build under Wine: the time from starting
# build-windows/bin/Tarn2260ZAR.exe (scripts/under-wine --display, one prefix reused after a first
# start that makes it) until its window is mapped on a private Xvfb, over RUNS starts (default 5);
# prints each and the median. Runs in a network namespace of its own with --sweep 127.0.0.1.
#   bench/wine-start/start_to_window.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
if [ -z "${TARN_REAL_DISPLAY:-}" ]; then
  exec "$root/tests/support/in_own_network.sh" "$root/tests/window/on_xvfb.sh" "$0" "$@"
fi
runs="${1:-5}"
export WINEPREFIX; WINEPREFIX="$(mktemp -d)/wine"
trap '/usr/lib/wine/wineserver -k 2>/dev/null; rm -rf "$(dirname "$WINEPREFIX")"' EXIT

start_once() {
  local started window
  started="$(date +%s.%N)"
  "$root/scripts/under-wine" --display "$root/build-windows/bin/Tarn2260ZAR.exe" --sweep 127.0.0.1 >/dev/null 2>&1 &
  local app=$!
  window=""
  until [ -n "$window" ]; do
    window="$(xdotool search --onlyvisible --name '^Tarn 2260 ZAR$' 2>/dev/null | head -1 || true)"
    sleep 0.02
  done
  awk -v from="$started" -v to="$(date +%s.%N)" 'BEGIN { printf "%.3f\n", to - from }'
  xdotool mousemove --window "$window" 600 150 key ctrl+alt+Escape
  wait "$app"
}

start_once >/dev/null   # makes the prefix
times=()
for _ in $(seq "$runs"); do
  times+=("$(start_once)")
  echo "start to window: ${times[-1]} s"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print "median: " a[int((NR+1)/2)] " s"}'
